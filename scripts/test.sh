#!/usr/bin/env bash
# Builds and runs every test: native tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# concurrency tests again under ThreadSanitizer, the answer soak on an uninstrumented program,
# then the web interface's tests.
#
# The three builds run one after the other, each with more jobs than cores: on a machine shared
# with other builds, jobs in flight are the share of it this run gets. Once everything is built
# the four groups of tests, which need nothing of each other, run side by side; each writes its
# own log under build/test-logs, shown when the group ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
jobs=$(nproc)
# About 0.6 GB for the largest instrumented compile: never more jobs than memory for them.
available_gib=$(awk '/^MemAvailable:/ {print int($2 / 1048576)}' /proc/meminfo)
build_jobs=$((2 * jobs))
[ "$build_jobs" -le $((available_gib * 3 / 2)) ] || build_jobs=$((available_gib * 3 / 2))
[ "$build_jobs" -ge 1 ] || build_jobs=1
started=$SECONDS
step() { echo "== $1 ($((SECONDS - started)) s)"; }

# Formatting is checked, not hoped for: every C++ file as clang-format 14 writes it (.clang-format).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t cxx_files < <(git ls-files '*.cpp' '*.h' '*.c')
else
  mapfile -t cxx_files < <(find . \( -path ./build -o -name node_modules \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
fi
if ! clang-format-14 --dry-run --Werror "${cxx_files[@]}"; then
  echo "Formatting differs (above); run: clang-format-14 -i FILE..." >&2
  exit 1
fi

if [ -f web/package.json ]; then
  step "web build"
  (cd web && npm run --silent build)
fi

# Line tables are enough for a sanitizer's report and cost less to build than full debug data.
step "configure"
configuring=()
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DQUORVANE_SANITIZE=address,undefined -DQUORVANE_TEST_BUILD=ON \
  >/dev/null &
configuring+=($!)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DQUORVANE_SANITIZE=thread >/dev/null &
configuring+=($!)
cmake -S . -B build/release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON \
  >/dev/null &
configuring+=($!)
for configured in "${configuring[@]}"; do wait "$configured"; done

step "build with AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --build build/asan -j "$build_jobs"
# Only the concurrency tests run under ThreadSanitizer: build just their executables.
step "build the concurrency tests with ThreadSanitizer"
tsan_targets=$(cd build/tsan && ctest -N -L concurrency | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$tsan_targets" ]; then
  cmake --build build/tsan -j "$build_jobs" --target $tsan_targets
fi
# The real program once more, optimised and without sanitizers: heap faults inside WebKit show
# only under WebKit's own allocator, which an instrumented process does not use.
step "build the program without sanitizers"
cmake --build build/release-test -j "$build_jobs" --target quorvane

logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:suppressions=$here/tests/sanitizer/asan.supp"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:suppressions=$here/tests/sanitizer/tsan.supp"

declare -A group_pid
run_group() {
  local name=$1
  shift
  ("$@" >"$logs/$name.log" 2>&1) &
  group_pid[$name]=$!
}
step "tests"
run_group native-asan bash -c 'cd build/asan && ctest --output-on-failure -j "$1"' _ "$jobs"
run_group native-tsan bash -c \
  'cd build/tsan && ctest --output-on-failure -j "$1" -L concurrency --no-tests=ignore' _ "$jobs"
run_group soak bash -c 'cd build/release-test && ctest --output-on-failure -L uninstrumented'
if [ -f web/package.json ]; then
  run_group web bash -c 'cd web && npm test --silent'
fi

failed=()
for name in native-asan native-tsan soak web; do
  [ -n "${group_pid[$name]:-}" ] || continue
  if wait "${group_pid[$name]}"; then
    step "$name passed"
    tail -n 12 "$logs/$name.log"
  else
    failed+=("$name")
    step "$name FAILED"
    cat "$logs/$name.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]} (logs in $logs)" >&2
  exit 1
fi
step "every test passed"
