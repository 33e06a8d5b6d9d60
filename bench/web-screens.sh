#!/usr/bin/env bash
# The screens' Chromium benchmarks on the built interface: a change detail with a 5,000-line diff
# against the floor of inserting the same lines at once, and /pages with 2,000 monitored pages
# (first render, identical and one-row polls, heap over 500 polls).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here/web"
npm run --silent build >/dev/null
node ../bench/web/change-detail-bench.mjs
node ../bench/web/monitored-pages-bench.mjs
