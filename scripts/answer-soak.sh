#!/usr/bin/env bash
# The answer soak at length, for a run by hand (not part of make test or make bench): ANSWERS (default 50,000) service answers of mixed
# size through the real program's bridge, each checked against its digest; prints the time taken
# and the program's resident memory after the first batch and after the last.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# The fake service and the drivers' scripts run on the Node that make deps chose.
. scripts/node-env.sh
node_first_on_path
cmake -S . -B build/release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON >/dev/null
cmake --build build/release-test -j "$(nproc)" --target quorvane
QUORVANE_SESSION_NO_KEYRING=1 QUORVANE_PROGRAM="$here/build/release-test/src/quorvane" \
  SOAK_ANSWERS="${ANSWERS:-50000}" scripts/session-run node --test --test-reporter=spec \
  tests/e2e/desktop/answer_soak.test.mjs 2>/dev/null
