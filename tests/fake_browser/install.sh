#!/usr/bin/env bash
# Makes tests/fake_browser/fake-browser.js the default handler of http and https addresses in the
# desktop environment named by XDG_DATA_HOME and XDG_CONFIG_HOME (a temporary one in tests).
# Usage: install.sh [--remove]
set -euo pipefail
: "${XDG_DATA_HOME:?}" "${XDG_CONFIG_HOME:?}"
here=$(cd "$(dirname "$0")" && pwd)
apps="$XDG_DATA_HOME/applications"
desktop="$apps/quorvane-fake-browser.desktop"
if [ "${1:-}" = "--remove" ]; then
  rm -f "$desktop" "$XDG_CONFIG_HOME/mimeapps.list"
  exit 0
fi
mkdir -p "$apps" "$XDG_CONFIG_HOME"
cat > "$desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Quorvane fake browser
Exec=node $here/fake-browser.js %u
NoDisplay=true
MimeType=x-scheme-handler/http;x-scheme-handler/https;
DESKTOP
cat > "$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=quorvane-fake-browser.desktop
x-scheme-handler/https=quorvane-fake-browser.desktop
LIST
