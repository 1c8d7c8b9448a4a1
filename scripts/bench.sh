#!/usr/bin/env bash
# Builds and runs the benchmarks (never part of the tests). Extra arguments go to each binary,
# e.g. scripts/bench.sh --benchmark_filter=Smooth
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh release

for bench in build/bench/quenlis_bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
