#!/usr/bin/env bash
# Runs the sign-in test programs given as arguments, keeps their standard error, and looks in it
# for every token, authorization code, verifier and state those tests used (the fake issuer and
# the fixtures write them to $QUORVANE_SECRETS_OUT). Any one found fails the scan.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUORVANE_SECRETS_OUT="$work/secrets"
: > "$QUORVANE_SECRETS_OUT"
for program in "$@"; do
  if ! "$program" > "$work/stdout" 2>> "$work/stderr"; then
    echo "scan: $(basename "$program") failed; its output:"
    cat "$work/stdout"
    exit 1
  fi
done
if [ ! -s "$QUORVANE_SECRETS_OUT" ]; then
  echo "scan: the tests recorded no secrets, so there is nothing to look for"
  exit 1
fi
found=0
while IFS= read -r secret; do
  if grep -qF -- "$secret" "$work/stderr"; then
    found=1
  fi
done < <(sort -u "$QUORVANE_SECRETS_OUT")
# Never print the secret itself: this output is a log too.
if [ "$found" -ne 0 ]; then
  echo "scan: a secret used by the sign-in tests reached standard error"
  exit 1
fi
echo "scan: $(sort -u "$QUORVANE_SECRETS_OUT" | wc -l) secrets, none in $(wc -c < "$work/stderr") bytes of standard error"
