#!/usr/bin/env bash
# Start to the dashboard painted with the service's data (restored sign-in) against start to the
# sign-in screen painted (fresh profile), in the same X session, with a test build of the program.
# Timed by the program and the page from the process start; RUNS runs (default 9); goal: the
# dashboard at most 1.25 times the sign-in screen. Prints the waterfall of both starts.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
(cd web && npm run --silent build)
cmake -S . -B build/e2e -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON >/dev/null
cmake --build build/e2e -j4 --target quorvane
export QUORVANE_PROGRAM="$here/build/e2e/src/quorvane"
exec scripts/session-run node bench/web/dashboard-startup-bench.mjs
