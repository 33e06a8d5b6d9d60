#!/usr/bin/env bash
# Resident memory of the real program (a test build) over SWITCHES (default 200) switches between
# two screens whose answers weigh tens of KB, against the seeded fake service.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cmake -S . -B build/release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON >/dev/null
cmake --build build/release-test -j "$(nproc)" --target quorvane
QUORVANE_PROGRAM="$here/build/release-test/src/quorvane" \
  scripts/session-run node bench/platform/desktop/screen_switch_bench.mjs "${SWITCHES:-200}" 2>/dev/null
