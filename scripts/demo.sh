#!/usr/bin/env bash
# `make demo`: the program against the fake service and issuer, with sample notifications and a
# browser stand-in that follows the issuer's redirect, so signing in takes one click and no typing.
# With a display the window opens there; without one the demo runs in its own X session and
# saves a screenshot of the signed-in window to build/demo.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
program=$here/build/release/src/quorvane

if [ -z "${QUORVANE_DEMO_INNER:-}" ] && [ -z "${DISPLAY:-}" ]; then
  export QUORVANE_DEMO_INNER=1 QUORVANE_DEMO_HEADLESS=1
  exec scripts/session-run "$0" "$@"
fi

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

control() { curl -fsS -X POST -H 'content-type: application/json' -d "$2" "$address/__control/$1" >/dev/null; }
minutes_ago() { date -u -d "-$1 minutes" +%Y-%m-%dT%H:%M:%SZ; }
if control notifications/add '{"notices":[]}' 2>/dev/null; then
  control notifications/add "{\"organization\":\"org-a\",\"notices\":[
    {\"title\":\"Pricing page changed\",\"summary\":\"The Team plan now costs 49 a month.\",\"companyName\":\"Northwind\",\"canonicalUrl\":\"https://northwind.example/pricing\",\"occurredAt\":\"$(minutes_ago 4)\"},
    {\"kind\":\"intelligence\",\"title\":\"Enterprise tier launched\",\"summary\":\"A new top tier with single sign-on.\",\"companyName\":\"Contoso\",\"canonicalUrl\":\"https://contoso.example/plans\",\"occurredAt\":\"$(minutes_ago 95)\"},
    {\"title\":\"Careers page updated\",\"summary\":\"Careers page updated\",\"companyName\":\"Fabrikam\",\"canonicalUrl\":\"https://fabrikam.example:8443/careers\",\"occurredAt\":\"$(minutes_ago 2000)\",\"unread\":false}
  ]}"
  control notifications/add "{\"organization\":\"org-b\",\"notices\":[
    {\"title\":\"Homepage headline changed\",\"summary\":\"The headline now leads with security.\",\"companyName\":\"Litware\",\"canonicalUrl\":\"https://litware.example/\",\"occurredAt\":\"$(minutes_ago 12)\"}
  ]}"
fi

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
if [ -n "${QUORVANE_DEMO_HEADLESS:-}" ]; then
  sleep "${QUORVANE_DEMO_SECONDS:-6}"
  mkdir -p "$here/build"
  import -window root "$here/build/demo.png" && echo "demo: screenshot saved to build/demo.png"
  exit 0
fi
wait "$program_pid" || true
program_pid=
