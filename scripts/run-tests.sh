#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build (with the plug-in
# host check), the unit tests again under AddressSanitizer and UBSan, the threaded engine,
# player, controller and processor tests under ThreadSanitizer, then bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=${QUENLIS_JOBS:-$(nproc)}

scripts/build.sh release
# A few player and job tests wait on worker threads; a loaded machine can make one miss its
# moment, so a failed test gets two more tries.
(cd build && ctest --output-on-failure --repeat until-pass:3 -j "$jobs")

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
scripts/build.sh asan
(cd build-asan && ctest --output-on-failure --repeat until-pass:3 -j "$jobs")

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
scripts/build.sh tsan
build-tsan/tests/engine/quenlis_engine_tests --gtest_filter='SpectrumWorker*:FrameTriple*:AnalysisFeed*'
build-tsan/tests/plugin/quenlis_plugin_tests --gtest_filter='PlayerFixture.*:ListenController*:SequenceLocked*:ProcessorRealTime*:WithReference*'

# New inputs go to the scratch folder first; the committed seed corpus stays as it is.
scripts/build.sh fuzz
mkdir -p build-fuzz/corpus/curvefile
build-fuzz/quenlis_fuzz_curvefile -max_total_time="${QUENLIS_FUZZ_SECONDS:-60}" -max_len=65536 -timeout=10 \
    -malloc_limit_mb=256 -print_final_stats=1 build-fuzz/corpus/curvefile tests/fuzz/corpus/curvefile
mkdir -p build-fuzz/corpus/session
build-fuzz/quenlis_fuzz_session -max_total_time="${QUENLIS_FUZZ_SECONDS:-60}" -max_len=65536 -timeout=10 \
    -malloc_limit_mb=512 -print_final_stats=1 build-fuzz/corpus/session tests/fuzz/corpus/session
