#!/usr/bin/env bash
# The whole test suite under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer: a gcc
# build of its own (default build-asan, without the benchmarks) whose every test runs through
# ctest. Any sanitizer report fails its test: UBSan halts on the first error, LSan reports leaks
# when a test binary ends.
#
# The desktop program's GUI tests run with leak detection on like every other test. Qt on the
# offscreen platform leaves nothing that LeakSanitizer reports; under a real X server (the real-key
# test) libdbus keeps one buffer, listed in scripts/lsan-suppressions.txt. A test that asks for an
# impossible block expects the allocator to fail, not to abort the process (allocator_may_return_null).
#
#   SANITIZE_BUILD=build-asan     the build folder (default)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SANITIZE_BUILD:-build-asan}
jobs=$(nproc)
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The same options for the test runs and for the test discovery that runs each test binary at
# build time.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
# Leaks inside system libraries (libdbus under a real X server) are listed there, not hidden here.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "== sanitize: building the tests with AddressSanitizer and UndefinedBehaviorSanitizer in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DPELLUCOR_BENCH=OFF -DPELLUCOR_WERROR=OFF >/dev/null
cmake --build "$build" -j "$jobs"
echo "== sanitize: running the tests"
# The importer stage (its model test too) and the package test run once, in the normal build.
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "ImporterStageTest|ModelImporters|PackageStageTest"
