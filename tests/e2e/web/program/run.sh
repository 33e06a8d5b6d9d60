#!/usr/bin/env bash
# Runs the real-program end-to-end tests (every *.e2e.mjs here), each in its own X and D-Bus
# session with a fresh HOME, so no file sees another's keyring, downloads or state files; being
# apart, they run side by side, a few at a time, and each one's output is shown whole. Each file
# has a time limit (scripts/node-tests): a hang fails it, naming the test, and ends what it started.
# Usage: run.sh [PROGRAM] [FILE...]   (default: QUORVANE_PROGRAM, else build/asan/src/quorvane)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export QUORVANE_PROGRAM=${1:-${QUORVANE_PROGRAM:-$root/build/asan/src/quorvane}}
[ $# -gt 0 ] && shift
# No program is a failure, not a pass: a run that tested nothing must not look like one that passed.
if [ ! -x "$QUORVANE_PROGRAM" ]; then
  echo "real-program tests: no program at $QUORVANE_PROGRAM (build a test build first:" \
    "cmake -DQUORVANE_TEST_BUILD=ON, or make test)" >&2
  exit 1
fi
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$here"/*.e2e.mjs)
at_once=${QUORVANE_E2E_AT_ONCE:-3}
# Seconds for one file: a busy two-core machine runs one of them, under AddressSanitizer, in a
# few minutes at most.
limit=600
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for i in "${!files[@]}"; do
  while [ "$(jobs -pr | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  (
    code=0
    "$root/scripts/node-tests" --session "$limit" "${files[$i]}" >"$logs/$i.log" 2>&1 || code=$?
    echo "$code" >"$logs/$i.status"
  ) &
done
wait
status=0
for i in "${!files[@]}"; do
  cat "$logs/$i.log"
  [ "$(cat "$logs/$i.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
