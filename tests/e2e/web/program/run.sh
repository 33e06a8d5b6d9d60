#!/usr/bin/env bash
# Runs the real-program end-to-end test inside its own X and D-Bus session.
# Usage: run.sh [PROGRAM]   (default: QUORVANE_PROGRAM, else build/asan/src/quorvane)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export QUORVANE_PROGRAM=${1:-${QUORVANE_PROGRAM:-$root/build/asan/src/quorvane}}
if [ ! -x "$QUORVANE_PROGRAM" ]; then
  echo "real-program test skipped: no program at $QUORVANE_PROGRAM (build with -DQUORVANE_TEST_BUILD=ON)"
  exit 0
fi
exec "$root/scripts/session-run" node --test --test-concurrency=1 "$here/sign_in_round.e2e.mjs"
