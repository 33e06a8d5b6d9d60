#!/usr/bin/env bash
# Installs everything the build and the tests need. Quick when all is present.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
packages=$(grep -v '^\s*#' "$here/scripts/debian-packages.txt" | tr -s ' \n' ' ')
missing=()
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
command -v npm >/dev/null || { echo "deps: Node.js with npm is required" >&2; exit 1; }
if [ -f "$here/web/package-lock.json" ]; then
  stamp="$here/web/node_modules/.deps-stamp"
  if [ ! -f "$stamp" ] || [ "$here/web/package-lock.json" -nt "$stamp" ]; then
    (cd "$here/web" && npm ci --no-audit --no-fund --loglevel=error)
    touch "$stamp"
  fi
fi
