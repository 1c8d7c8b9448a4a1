#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh release   build/        plug-in formats, Standalone app, tests, benchmarks
#   scripts/build.sh asan      build-asan/   clang: every unit test under AddressSanitizer and UBSan
#                                            and both libFuzzer targets, from one set of libraries
#   scripts/build.sh fuzz      build-asan/   the libFuzzer targets of that folder alone
#   scripts/build.sh tsan      build-tsan/   the threaded engine, player, controller and processor
#                                            tests under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}

# A job per core, as far as memory allows: a framework source under a sanitizer takes up to
# about 1.5 GB to compile.
cores=$(nproc)
memory_jobs=$(( $(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo) / 1500000 ))
(( memory_jobs >= 1 )) || memory_jobs=1
jobs=${QUENLIS_JOBS:-$(( memory_jobs < cores ? memory_jobs : cores ))}

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths below the checkout hash as relative ones, so clones and worktrees share the cache.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi

# The sanitizer builds: no plug-in formats, Standalone app or benchmarks; -O1 with line tables
# only, enough for stacks with file and line in far less compile time. The AddressSanitizer build
# is a Debug build at that level: the framework's assertions and leak checks are compiled in, and
# the tests fail on any.
sanitizer_build=(-G Ninja -DQUENLIS_BUILD_PLUGIN=OFF -DQUENLIS_BUILD_BENCHMARKS=OFF "${launcher[@]}")
line_tables="-O1 -g1"

case "$kind" in
    release)
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
        cmake --build build -j "$jobs"
        ;;
    asan|fuzz)
        cmake -S . -B build-asan "${sanitizer_build[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=$line_tables" "-DCMAKE_CXX_FLAGS_DEBUG=$line_tables" \
              -DQUENLIS_SANITIZE=ON -DQUENLIS_FUZZ=ON
        if [ "$kind" = fuzz ]; then
            cmake --build build-asan -j "$jobs" --target quenlis_fuzz_curvefile quenlis_fuzz_session
        else
            cmake --build build-asan -j "$jobs"
        fi
        ;;
    tsan)
        cmake -S . -B build-tsan "${sanitizer_build[@]}" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
              -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$line_tables -DNDEBUG" \
              "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$line_tables -DNDEBUG" \
              -DQUENLIS_SANITIZE_THREAD=ON
        cmake --build build-tsan -j "$jobs" --target quenlis_engine_tests quenlis_plugin_tests
        ;;
    *)
        echo "usage: $0 [release|asan|fuzz|tsan]" >&2
        exit 2
        ;;
esac
