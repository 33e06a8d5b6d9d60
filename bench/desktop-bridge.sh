#!/usr/bin/env bash
# Bridge figures in the real program: no-op round trip, and a 32 MiB service reply reaching the
# page as bytes against the page's own fetch of the same bytes from a loopback server. Needs a
# test build (the window is driven through WebKitWebDriver), built optimised in its own folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cmake -S . -B build/release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON >/dev/null
cmake --build build/release-test -j "$(nproc)" --target quorvane
QUORVANE_SESSION_NO_KEYRING=1 scripts/session-run node bench/platform/desktop/bridge/bridge_bench.mjs \
  "$here/build/release-test/src/quorvane" 2>/dev/null
