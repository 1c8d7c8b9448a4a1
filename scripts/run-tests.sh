#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build (with the plug-in
# host check, the UI gallery, the app's tests and the install check), the unit tests and the
# gallery again under AddressSanitizer and UBSan with the framework's assertions failing the test
# they fire in (that build makes no plug-in formats or app, so the tests that need them run in the
# release build alone), bounded runs of both fuzz targets (built with those unit tests), and the
# threaded engine, player, controller and processor tests under ThreadSanitizer. No test is ever
# run twice: one failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=${QUENLIS_JOBS:-$(nproc)}

scripts/build.sh release
(cd build && ctest --output-on-failure -j "$jobs")

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
scripts/build.sh asan
(cd build-asan && ctest --output-on-failure -j "$jobs")

# Both fuzz targets at once, each for a bounded time, while the ThreadSanitizer build compiles.
# New inputs go to the scratch folders; the committed seed corpora stay as they are.
fuzz() {
    local name=$1 memory_mb=$2
    mkdir -p "build-asan/corpus/$name"
    build-asan/tests/fuzz/quenlis_fuzz_"$name" -max_total_time="${QUENLIS_FUZZ_SECONDS:-60}" \
        -max_len=65536 -timeout=10 -malloc_limit_mb="$memory_mb" -print_final_stats=1 \
        -artifact_prefix="build-asan/fuzz-$name-" \
        "build-asan/corpus/$name" "tests/fuzz/corpus/$name" > "build-asan/fuzz-$name.log" 2>&1
}
fuzz curvefile 256 & curvefile=$!
fuzz session 512 & session=$!

scripts/build.sh tsan

status=0
wait "$curvefile" || { status=1; cat build-asan/fuzz-curvefile.log; }
wait "$session" || { status=1; cat build-asan/fuzz-session.log; }
tail -n 12 build-asan/fuzz-curvefile.log build-asan/fuzz-session.log
(( status == 0 ))

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build-tsan/tests/engine/quenlis_engine_tests --gtest_filter='SpectrumWorker*:FrameTriple*:AnalysisFeed*'
build-tsan/tests/plugin/quenlis_plugin_tests --gtest_filter='PlayerFixture.*:ListenController*:SequenceLocked*:ProcessorRealTime*:WithReference*:ProcessorSession.AnEditOfAViewReadBeforeARestoreIsRefused'
