#!/usr/bin/env bash
# Builds and runs every test: native tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# concurrency tests again under ThreadSanitizer, the answer soak on an uninstrumented program,
# then the web interface's tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
jobs=$(nproc)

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
  (cd web && npm run --silent build)
fi

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=address,undefined \
  -DQUORVANE_TEST_BUILD=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:suppressions=$here/tests/sanitizer/asan.supp"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/asan && ctest --output-on-failure -j "$jobs")

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=thread >/dev/null
# Only the concurrency tests run under ThreadSanitizer: build just their executables.
tsan_targets=$(cd build/tsan && ctest -N -L concurrency | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$tsan_targets" ]; then
  cmake --build build/tsan -j "$jobs" --target $tsan_targets
fi
export TSAN_OPTIONS="halt_on_error=1:suppressions=$here/tests/sanitizer/tsan.supp"
(cd build/tsan && ctest --output-on-failure -j "$jobs" -L concurrency --no-tests=ignore)

# The real program once more, optimised and without sanitizers: heap faults inside WebKit show
# only under WebKit's own allocator, which an instrumented process does not use.
cmake -S . -B build/release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TEST_BUILD=ON >/dev/null
cmake --build build/release-test -j "$jobs" --target quorvane
(cd build/release-test && ctest --output-on-failure -L uninstrumented)

if [ -f web/package.json ]; then
  (cd web && npm test --silent)
fi
