#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh release   build/          plug-in formats, Standalone app, tests, benchmarks
#   scripts/build.sh asan      build-asan/     unit tests under AddressSanitizer and UBSan
#   scripts/build.sh fuzz      build-fuzz/     libFuzzer targets (clang) under ASan and UBSan
#   scripts/build.sh tsan      build-tsan/     the engine tests under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
jobs=${QUENLIS_JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

case "$kind" in
    release)
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
        cmake --build build -j "$jobs"
        ;;
    asan)
        cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLIS_SANITIZE=ON \
              -DQUENLIS_BUILD_PLUGIN=OFF -DQUENLIS_BUILD_BENCHMARKS=OFF "${launcher[@]}"
        cmake --build build-asan -j "$jobs"
        ;;
    fuzz)
        CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              "${launcher[@]}"
        cmake --build build-fuzz -j "$jobs"
        ;;
    tsan)
        cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLIS_SANITIZE_THREAD=ON \
              -DQUENLIS_BUILD_PLUGIN=OFF -DQUENLIS_BUILD_BENCHMARKS=OFF "${launcher[@]}"
        cmake --build build-tsan -j "$jobs" --target quenlis_engine_tests
        ;;
    *)
        echo "usage: $0 [release|asan|fuzz|tsan]" >&2
        exit 2
        ;;
esac
