#!/usr/bin/env bash
# `make demo`: the program against the fake service and issuer with its demo data (every area
# seeded, sample notifications).
# - With a display, the window opens there with a browser stand-in that follows the issuer's
#   redirect, so signing in takes one click and no typing.
# - Without one, a test build of the program signs in by itself in its own X session, opens each
#   screen of scripts/demo-screens.txt in turn and saves it as build/demo/<name>.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# The fake service and the drivers' scripts run on the Node that make deps chose.
. scripts/node-env.sh
node_first_on_path

if [ -z "${DISPLAY:-}" ]; then
  # The tour drives the window through WebDriver, which only a test build allows.
  cmake -S . -B build/demo-program -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON >/dev/null
  cmake --build build/demo-program -j "$(nproc)" --target quorvane
  rm -rf build/demo
  QUORVANE_PROGRAM=$here/build/demo-program/src/quorvane exec scripts/session-run node scripts/demo-tour.mjs
fi

program=$here/build/release/src/quorvane
work=$(mktemp -d)
service_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

node tests/fake_service/server.js --seed demo >"$work/service.out" 2>"$work/service.err" &
service_pid=$!
for _ in $(seq 100); do
  grep -q '^listening ' "$work/service.out" 2>/dev/null && break
  sleep 0.1
done
address=$(sed -n 's/^listening //p' "$work/service.out")
[ -n "$address" ] || { echo "demo: the fake service did not start" >&2; cat "$work/service.err" >&2; exit 1; }

# The browser stand-in: follows the issuer's authorization redirect back to the program's
# loopback listener; any other address is only printed.
mkdir -p "$work/home" "$work/config" "$work/data/applications" "$work/cache"
cat >"$work/browser.sh" <<BROWSER
#!/bin/sh
case "\$1" in
  "$address"/*) curl -fsS -L --max-redirs 3 -o /dev/null "\$1" ;;
  *) echo "demo: the program opened \$1" >&2 ;;
esac
BROWSER
chmod +x "$work/browser.sh"
cat >"$work/data/applications/quorvane-demo-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Quorvane demo browser
Exec=$work/browser.sh %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
DESKTOP
cat >"$work/config/mimeapps.list" <<MIME
[Default Applications]
x-scheme-handler/http=quorvane-demo-browser.desktop
x-scheme-handler/https=quorvane-demo-browser.desktop
MIME

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export QUORVANE_API_BASE_URL=$address QUORVANE_OAUTH_ISSUER=$address QUORVANE_DESKTOP_OAUTH_CLIENT_ID=quorvane-demo
unset QUORVANE_DESKTOP_CONFIG

echo "demo: fake service and issuer at $address; press \"Sign in\" in the window (Ctrl+Q quits)"
"$program" &
program_pid=$!
wait "$program_pid" || true
program_pid=
