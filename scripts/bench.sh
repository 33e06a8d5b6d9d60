#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs each one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in $(find build/bench/bench -maxdepth 3 -type f -name '*_bench' -perm -u+x | sort); do
  echo "== $b"
  "$b"
done
for s in bench/*.sh; do
  [ -f "$s" ] || continue
  echo "== $s"
  bash "$s"
done
