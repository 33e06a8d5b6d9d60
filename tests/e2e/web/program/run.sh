#!/usr/bin/env bash
# Runs the real-program end-to-end tests (every *.e2e.mjs here), each in its own X and D-Bus
# session with a fresh HOME, so no file sees another's keyring, downloads or state files.
# Usage: run.sh [PROGRAM] [FILE...]   (default: QUORVANE_PROGRAM, else build/asan/src/quorvane)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export QUORVANE_PROGRAM=${1:-${QUORVANE_PROGRAM:-$root/build/asan/src/quorvane}}
[ $# -gt 0 ] && shift
if [ ! -x "$QUORVANE_PROGRAM" ]; then
  echo "real-program test skipped: no program at $QUORVANE_PROGRAM (build with -DQUORVANE_TEST_BUILD=ON)"
  exit 0
fi
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$here"/*.e2e.mjs)
status=0
for file in "${files[@]}"; do
  "$root/scripts/session-run" node --test "$file" || status=1
done
exit $status
