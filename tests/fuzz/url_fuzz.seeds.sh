#!/usr/bin/env bash
# Seeds: every input and base of the web platform URL cases, one file each.
set -euo pipefail
out=$1
data=${QUORVANE_TESTDATA_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/tests/data}/url/urltestdata.json
node -e '
const fs = require("fs");
const cases = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
let n = 0;
for (const c of cases) {
  if (typeof c !== "object") continue;
  // The target reads "input" alone, or "base\x00input" with a base.
  const text = c.base === null ? c.input : c.base + "\u0000" + c.input;
  fs.writeFileSync(process.argv[2] + "/seed" + (n++), text);
}
' "$data" "$out"
