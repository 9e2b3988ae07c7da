#!/usr/bin/env bash
# Builds and runs the whole test suite: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the sanitizer build once more with clang, which also builds
# the fuzz targets and runs them for a bounded time; then the thread tests and the thread-stress
# test under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNBLAS_TESTS=ON
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNBLAS_TESTS=ON -DTARNBLAS_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

cmake -S . -B build/sanitize-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNBLAS_TESTS=ON -DTARNBLAS_SANITIZE=ON \
  -DTARNBLAS_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/sanitize-clang -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize-clang --output-on-failure -j"$jobs"

# The view-level fuzz target from the committed seeds for 75 s; what it finds goes to a scratch corpus, and
# an input that fails a check is left in build/fuzz-artifacts/ (see tests/fuzz/README.md).
mkdir -p build/fuzz-corpus build/fuzz-artifacts
build/sanitize-clang/tests/fuzz/fuzz_view_level -max_total_time=75 -max_len=256 -timeout=10 \
  -artifact_prefix=build/fuzz-artifacts/ -print_final_stats=1 build/fuzz-corpus tests/fuzz/corpus/view_level
# The standard interfaces' target for 60 s, the same way.
mkdir -p build/fuzz-corpus-standard
build/sanitize-clang/tests/fuzz/fuzz_standard -max_total_time=60 -max_len=256 -timeout=10 \
  -artifact_prefix=build/fuzz-artifacts/ -print_final_stats=1 build/fuzz-corpus-standard tests/fuzz/corpus/standard

# The thread tests (the standard layer's too) and many threads on the raw kernels under
# ThreadSanitizer: the library and those tests only. die_after_fork=0: the fork test's child
# starts threads again, as the library allows.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNBLAS_TESTS=ON -DTARNBLAS_TSAN=ON
cmake --build build/tsan -j"$jobs" --target test_thread_stress whitebox_threads whitebox_threads_openmp \
  test_standard_threads
TSAN_OPTIONS=halt_on_error=1:die_after_fork=0 \
  ctest --test-dir build/tsan -R '^(whitebox_threads|test_thread_stress|test_standard_threads$)' --output-on-failure \
  -j"$jobs"
