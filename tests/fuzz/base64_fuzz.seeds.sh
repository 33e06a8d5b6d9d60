#!/usr/bin/env bash
# Fills an empty corpus with valid and nearly valid base64.
set -euo pipefail
dir=$1
i=0
for text in "" "Zg==" "Zm8=" "Zm9v" "Zm9vYmFy" "+/+/" "Zh==" "Zm9=" "Zg=a" "aGVs bG8=" "-_-_" "===="; do
  printf '%s' "$text" >"$dir/seed-$i"
  i=$((i + 1))
done
head -c 3000 /dev/urandom | base64 -w0 >"$dir/seed-long"
