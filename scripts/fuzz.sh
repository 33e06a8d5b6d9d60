#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan + UBSan, the whole tree instrumented) and runs it.
# usage: scripts/fuzz.sh <target> [seconds]   e.g. scripts/fuzz.sh url_fuzz 600
# The corpus grows in build/fuzz/corpus/<target>. tests/fuzz/<target>.seeds.sh, when present,
# fills an empty corpus; tests/fuzz/<target>.dict, when present, is the dictionary.
set -euo pipefail
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQUORVANE_SANITIZE=address,undefined -DQUORVANE_FUZZ=ON >/dev/null
cmake --build build/fuzz -j 3 --target "$target"

corpus=build/fuzz/corpus/$target
mkdir -p "$corpus"
if [ -z "$(ls -A "$corpus")" ] && [ -f "tests/fuzz/$target.seeds.sh" ]; then
  bash "tests/fuzz/$target.seeds.sh" "$corpus"
fi
args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/$target-")
if [ -f "tests/fuzz/$target.dict" ]; then
  args+=(-dict="tests/fuzz/$target.dict")
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "build/fuzz/tests/fuzz/$target" "${args[@]}" "$corpus"
