#!/usr/bin/env bash
# Builds and runs every test: native tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# the whole tree optimised without sanitizers with its native tests once more (optimiser-only
# faults show there) and the answer soak, concurrency tests again under ThreadSanitizer, then the
# web interface's checks and tests.
#
# Every build comes first, each with the whole machine; the tests start once all is built. A test
# beside a build shares the CPU with it as an equal, and its waits then run out on a machine this
# run made busy. The tests run in three groups side by side: the web interface's own checks and
# tests, its real-program tests, and the three native runs one after another. Each group writes
# its log under build/test-logs, shown when the group ends; at the end a table says where the time
# went and what the machine was like meanwhile.
#
# Every test has a time limit, and so has every group (run-bounded): a hang fails its test, named,
# and ends what the test started; no group can pass having run no test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
. scripts/test-locale.sh
# The web tools, the web tests and the native tests' fake service run on the Node deps chose.
. scripts/node-env.sh
node_first_on_path
jobs=$(nproc)
# About 0.6 GB for the largest instrumented compile: never more jobs than memory for them.
available_gib=$(awk '/^MemAvailable:/ {print int($2 / 1048576)}' /proc/meminfo)
build_jobs=$((2 * jobs))
[ "$build_jobs" -le $((available_gib * 3 / 2)) ] || build_jobs=$((available_gib * 3 / 2))
[ "$build_jobs" -ge 1 ] || build_jobs=1
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
export QUORVANE_TEST_TIMELINE=$here/$logs/timeline.tsv QUORVANE_TEST_STARTED=$(date +%s)

# Seconds since the run started, and a line of the timeline: name, start, end.
elapsed() { echo $(($(date +%s) - QUORVANE_TEST_STARTED)); }
record() { printf '%s\t%s\t%s\n' "$1" "$2" "$(elapsed)" >>"$QUORVANE_TEST_TIMELINE"; }
export -f elapsed record

# A step in the foreground, in a session of its own: this script waits for it in the background,
# so that a TERM or an interrupt is heard at once, not when a long build ends, and ends the step
# whole, compilers and all.
step_session=
step() {
  local name=$1 begun
  begun=$(elapsed)
  shift
  echo "== $name ($begun s)"
  setsid bash -c '"$@"' _ "$@" &
  step_session=$!
  wait "$step_session"
  step_session=
  record "$name" "$begun"
}

# A group of tests in the background, in a session of its own with a time limit (run-bounded),
# so that a hang or a failed run stops it whole; its output goes to its log. Each group's own
# tests have shorter limits of their own, which name the test that hung; the group's limit is
# for what they do not cover, and leaves room for a busy two-core machine.
group_limit=1800
# The real-program runner fits its files' limits inside its group's.
export QUORVANE_GROUP_LIMIT=$group_limit
declare -A group_pid
start_group() {
  local name=$1
  shift
  echo "== $name started ($(elapsed) s)"
  # A simple command (not a function), so that its pid is run-bounded's own, which stop_groups
  # tells to stop.
  scripts/run-bounded "$group_limit" "the $name group" bash -c '
    name=$1 begun=$(elapsed)
    shift
    code=0
    "$@" || code=$?
    record "$name" "$begun"
    exit $code' _ "$name" "$@" >"$logs/$name.log" 2>&1 </dev/null &
  group_pid[$name]=$!
}

# What the machine was like, every few seconds: memory available and load.
watch_machine() {
  local nap
  trap 'kill "$nap" 2>/dev/null; exit 0' TERM
  while :; do
    printf '%s\t%s\t%s\n' "$(elapsed)" \
      "$(awk '/^MemAvailable:/ {print int($2 / 1048576)}' /proc/meminfo)" \
      "$(cut -d' ' -f1 /proc/loadavg)" >>"$logs/machine.tsv"
    sleep 5 &
    nap=$!
    wait "$nap"
  done
}
watch_machine &
group_pid[machine]=$!

stop_groups() {
  local pid
  [ -z "$step_session" ] || kill -TERM -- -"$step_session" 2>/dev/null || true
  for pid in "${group_pid[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${group_pid[@]}" $step_session; do wait "$pid" 2>/dev/null || true; done
}
trap stop_groups EXIT
trap 'exit 130' INT TERM
echo "== machine: $jobs cores, $available_gib GiB available, load $(cut -d' ' -f1 /proc/loadavg)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:suppressions=$here/tests/sanitizer/asan.supp"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:suppressions=$here/tests/sanitizer/tsan.supp"

# Formatting is checked, not hoped for: every C++ file as clang-format 14 writes it (.clang-format).
check_format() {
  local cxx_files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t cxx_files < <(git ls-files '*.cpp' '*.h' '*.c')
  else
    mapfile -t cxx_files < <(find . \( -path ./build -o -name node_modules \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
  fi
  if ! clang-format-14 --dry-run --Werror "${cxx_files[@]}"; then
    echo "Formatting differs (above); run: clang-format-14 -i FILE..." >&2
    return 1
  fi
}
export -f check_format
step "C++ formatting" check_format

web=false
[ -f web/package.json ] && web=true
# The program embeds the web build: it comes before the native builds are configured.
if $web; then step "web build" bash -c 'cd web && npm run --silent build'; fi

configure() {
  local pids=() pid node
  # The native end-to-end tests run on the chosen Node, whatever an earlier configure found.
  node=$(command -v node)
  # Line tables are enough for a sanitizer's report and cost less to build than full debug data.
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DQUORVANE_SANITIZE=address,undefined -DQUORVANE_TEST_BUILD=ON \
    -DNODE="$node" >/dev/null &
  pids+=($!)
  # The other two build in batches of files (one compile per batch parses the shared headers
  # once: about a third less time); the build above stays one compile per file, so a file that
  # misses an include of its own still fails there.
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DQUORVANE_SANITIZE=thread -DCMAKE_UNITY_BUILD=ON -DNODE="$node" \
    >/dev/null &
  pids+=($!)
  # The whole tree, benchmarks included, as a release builds it: what only the optimiser sees
  # (its warnings, its faults) shows here.
  cmake -S . -B build/release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON \
    -DQUORVANE_BENCH=ON -DCMAKE_UNITY_BUILD=ON -DNODE="$node" >/dev/null &
  pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid"; done
}
export -f configure
step "configure" configure

step "build with AddressSanitizer + UndefinedBehaviorSanitizer" \
  cmake --build build/asan -j "$build_jobs"
step "build the whole tree optimised" cmake --build build/release-test -j "$build_jobs"
# Only the concurrency tests run under ThreadSanitizer: build just their executables. A label
# that selects nothing is a broken run, not a pass.
tsan_targets=$(cd build/tsan && ctest -N -L concurrency | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -z "$tsan_targets" ]; then
  echo "No test has the label concurrency: nothing would run under ThreadSanitizer" >&2
  exit 1
fi
# shellcheck disable=SC2086 # one target per word
step "build the concurrency tests with ThreadSanitizer" \
  cmake --build build/tsan -j "$build_jobs" --target $tsan_targets

# The native runs one after another, each with the cores to itself among the native tests; all
# three run whatever one of them finds. The optimised run is the real program once more without
# sanitizers: heap faults inside WebKit show only under WebKit's own allocator, which an
# instrumented process does not use. A test with no limit of its own gets five minutes; a run
# that selects no test fails.
native_runs() {
  local code=0 begun
  for run in "native-asan build/asan" "native-optimised build/release-test" \
    "native-tsan build/tsan -L concurrency"; do
    set -- $run
    echo "== $1"
    begun=$(elapsed)
    (cd "$2" && shift 2 && ctest --output-on-failure --no-tests=error --timeout 300 -j "$jobs" "$@") ||
      code=1
    record "  $1" "$begun"
  done
  return $code
}
export -f native_runs
export jobs

if $web; then
  # ESLint and Prettier check the interface as clang-format checks the C++ above.
  start_group web bash -c \
    'cd web && npm run --silent lint && npm run --silent test:unit && npm run --silent test:e2e'
  start_group web-program bash -c 'cd web && npm run --silent test:program'
fi
start_group native native_runs

failed=()
for name in web web-program native; do
  [ -n "${group_pid[$name]:-}" ] || continue
  if wait "${group_pid[$name]}"; then
    echo "== $name passed ($(elapsed) s)"
    tail -n 12 "$logs/$name.log"
  else
    failed+=("$name")
    echo "== $name FAILED ($(elapsed) s)"
    cat "$logs/$name.log"
  fi
done
kill "${group_pid[machine]}" 2>/dev/null || true
trap - EXIT

echo "== where the time went (seconds from the start)"
sort -t$'\t' -k2,2n -s "$QUORVANE_TEST_TIMELINE" |
  awk -F'\t' '{printf "  %-58s %5d -> %5d  %5d s\n", $1, $2, $3, $3 - $2}'
echo "  total: $(elapsed) s"
awk -F'\t' 'NR == 1 || $2 < least {least = $2} $3 > most {most = $3}
  END {printf "  least memory available: %d GiB; highest load: %.1f\n", least, most}' \
  "$logs/machine.tsv"
if [ ${#failed[@]} -gt 0 ]; then
  # Last, so that a shortened output still names what failed.
  for name in "${failed[@]}"; do
    echo "== what failed in $name"
    grep -E '^[[:space:]]*[0-9]+ - .*\(|^ FAIL |^not ok|^\[  FAILED  \]|^ *[0-9]+:[0-9]+ +error|^\[warn\]|^timed out: |^still running after |^no test ran|^No tests were found|^failed: |^real-program tests: ' \
      "$logs/$name.log" | head -n 30 || true
  done
  echo "Failed: ${failed[*]} (logs in $logs)" >&2
  exit 1
fi
echo "== every test passed"
