#!/usr/bin/env bash
# Start-up to the painted interface and the total PSS of all processes, measured side by side in
# one X display: the program (product build), the floor (a bare GTK window whose web view loads
# the same page from memory) with default settings and with compositing off, and a Chromium
# --app window on the same page. Prints medians of RUNS runs (default 7) and the ratios.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if [ -z "${QUORVANE_IN_SESSION:-}" ]; then
  if [ -f web/package.json ] && [ ! -f web/dist/desktop/index.html ]; then
    (cd web && npm run --silent build)
  fi
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON >/dev/null
  cmake --build build/bench -j "$(nproc)" --target quorvane desktop_floor_window desktop_paint_probe
  export QUORVANE_SESSION_NO_KEYRING=1
  exec scripts/session-run "$0" "$@"
fi
runs=${RUNS:-7}
settle=${SETTLE_MS:-2000}
probe=build/bench/bench/platform/desktop/desktop_paint_probe
node bench/platform/desktop/serve_page.mjs web/dist/desktop > "$HOME/page-url" &
server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s "$HOME/page-url" ] && break; sleep 0.1; done
page=$(cat "$HOME/page-url")

declare -A cmd
cmd[program]="build/bench/src/quorvane"
cmd[floor]="build/bench/bench/platform/desktop/desktop_floor_window"
cmd[floor_software]="env FLOOR_SOFTWARE=1 build/bench/bench/platform/desktop/desktop_floor_window"
cmd[chromium]="chromium --no-sandbox --no-first-run --no-default-browser-check --password-store=basic --test-type --window-position=0,0 --window-size=1280,800 --user-data-dir=@PROFILE@ --app=$page"
order="program floor floor_software chromium"
declare -A times mems
for run in $(seq "$runs"); do
  for name in $order; do
    profile=$(mktemp -d)
    # Each run starts with empty caches and data, as a first start would.
    rm -rf "$HOME/.cache" "$HOME/.local/share" "$HOME/.config"
    line=$(XDG_CACHE_HOME="$profile/cache" XDG_DATA_HOME="$profile/data" XDG_CONFIG_HOME="$profile/config" \
      $probe "$settle" ${cmd[$name]//@PROFILE@/$profile} 2>/dev/null | tail -1 || true)
    rm -rf "$profile"
    set -- $line
    if [ "${1:-}" != "" ] && [ "${1:-}" != "-1" ]; then
      times[$name]+="$1 "
      mems[$name]+="$2 "
    fi
    sleep 0.5
  done
done
median() { printf '%s\n' $1 | sort -g | awk '{a[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
echo "start to interface painted (ms) and total PSS after ${settle} ms (MiB), medians of $runs runs:"
for name in $order; do
  printf '  %-15s %7s ms  %7s MiB   (runs: %s)\n' "$name" "$(median "${times[$name]:-}")" "$(median "${mems[$name]:-}")" "${times[$name]:-none}"
done
p_t=$(median "${times[program]:-}"); p_m=$(median "${mems[program]:-}")
for name in floor floor_software chromium; do
  t=$(median "${times[$name]:-}"); m=$(median "${mems[$name]:-}")
  awk -v a="$p_t" -v b="$t" -v c="$p_m" -v d="$m" -v n="$name" \
    'BEGIN { printf "  program / %-15s time %.2f, memory %.2f\n", n, a/b, c/d }'
done
echo "  goals: program / floor <= 1.10 for each; chromium / program >= 1.4 for each"
