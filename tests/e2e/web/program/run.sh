#!/usr/bin/env bash
# Runs the real-program end-to-end tests (every *.e2e.mjs here), each in its own X and D-Bus
# session with a fresh HOME, so no file sees another's keyring, downloads or state files; being
# apart, they run side by side, a few at a time, and each one's output is shown whole as soon as
# it ends. Each file has a time limit (scripts/node-tests): a hang fails it, naming the test, and
# ends what it started.
# Usage: run.sh [PROGRAM] [FILE...]   (default: QUORVANE_PROGRAM, else build/asan/src/quorvane)
# Within a limit of its own (QUORVANE_GROUP_LIMIT seconds, as make test gives its groups), the
# files' limits are cut to fit inside it, so that a hang is named by its file's limit first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export QUORVANE_PROGRAM=${1:-${QUORVANE_PROGRAM:-$root/build/asan/src/quorvane}}
[ $# -gt 0 ] && shift
# No program is a failure, not a pass: a run that tested nothing must not look like one that passed.
if [ ! -x "$QUORVANE_PROGRAM" ]; then
  echo "real-program tests: no program at $QUORVANE_PROGRAM (build a test build first:" \
    "cmake -DQUORVANE_TEST_BUILD=ON, or make test)" >&2
  exit 1
fi
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$here"/*.e2e.mjs)

# Three files per eight cores, at least one: each file is the program under AddressSanitizer,
# its web processes, a driver, a display and the fake service, beside make test's other groups.
at_once=${QUORVANE_E2E_AT_ONCE:-$(($(nproc) * 3 / 8))}
[ "$at_once" -ge 1 ] || at_once=1
. "$root/scripts/session-network.sh"
if sessions_share_ports; then
  echo "real-program tests: the sessions share the machine's ports here: one file at a time"
  at_once=1
fi

# Seconds for one file: a busy two-core machine runs one of them, under AddressSanitizer, in a
# few minutes at most. A file can take 40 s past its limit (node-tests stops it 30 s later and
# ends what it left within 10 more); grace is that, with room. However the files fall to the
# runners, the last one ends within rounds * (limit + grace).
limit=600
grace=60
rounds=$(((${#files[@]} + at_once - 1) / at_once))
if [ -n "${QUORVANE_GROUP_LIMIT:-}" ]; then
  fit=$((QUORVANE_GROUP_LIMIT / rounds - grace - 1))
  [ "$fit" -ge "$limit" ] || limit=$fit
  if [ "$limit" -lt 60 ]; then
    echo "real-program tests: $QUORVANE_GROUP_LIMIT s cannot hold ${#files[@]} files," \
      "$at_once at a time, at a minute each" >&2
    exit 1
  fi
fi

logs=$(mktemp -d)
declare -A file_of=() # the pid of each file's run -> its index
status=0
# Shows the output of what was still running when this runner was stopped.
stopped() {
  local i
  for i in "${file_of[@]}"; do
    echo "== stopped before it ended: ${files[$i]}"
    cat "$logs/$i.log"
  done
  exit 143
}
trap stopped TERM INT
trap 'rm -rf "$logs"' EXIT
# Waits for a file to end and shows its output whole.
finish_one() {
  local pid code=0
  wait -n -p pid || code=$?
  cat "$logs/${file_of[$pid]}.log"
  unset "file_of[$pid]"
  [ "$code" -eq 0 ] || status=1
}
for i in "${!files[@]}"; do
  while [ ${#file_of[@]} -ge "$at_once" ]; do finish_one; done
  "$root/scripts/node-tests" --session "$limit" "${files[$i]}" >"$logs/$i.log" 2>&1 &
  file_of[$!]=$i
done
while [ ${#file_of[@]} -gt 0 ]; do finish_one; done
exit $status
