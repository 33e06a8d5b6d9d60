#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs each one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# The interface's build and the benchmarks' scripts run on the Node that make deps chose.
. scripts/node-env.sh
node_first_on_path
echo "== on $(command -v node) $(node --version)"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON \
  -DNODE="$(command -v node)" >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in $(find build/bench/bench -maxdepth 3 -type f -name '*_bench' -perm -u+x | sort); do
  echo "== $b"
  "$b"
done
for s in bench/*.sh; do
  [ -f "$s" ] || continue
  echo "== $s"
  bash "$s"
done
