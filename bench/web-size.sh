#!/usr/bin/env bash
# Sizes of the built web interface, raw and Brotli-compressed at the quality the program's
# asset table uses (11). Goal for the whole interface: script at most 120 KB Brotli.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here/web"
[ -f dist/desktop/index.html ] || npm run --silent build >/dev/null
node -e '
const fs = require("node:fs");
const zlib = require("node:zlib");
const dir = "dist/desktop/assets";
const files = ["dist/desktop/index.html", ...fs.readdirSync(dir).map((f) => dir + "/" + f)];
for (const file of files.filter((f) => /\.(js|css|html)$/.test(f))) {
  const raw = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } });
  console.log(`${file.padEnd(40)} raw ${String(raw.length).padStart(8)} B   brotli ${String(br.length).padStart(7)} B`);
}'
