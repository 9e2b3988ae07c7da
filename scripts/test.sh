#!/usr/bin/env bash
# Builds and runs the whole test suite: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the thread tests under ThreadSanitizer.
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

# The thread tests under ThreadSanitizer: only the library objects and those tests are built.
# die_after_fork=0: the fork test's child starts threads again, as the library allows.
cmake -S . -B build/tsan-threads -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNBLAS_TESTS=ON -DTARNBLAS_THREAD_SANITIZE=ON
cmake --build build/tsan-threads -j"$jobs" --target whitebox_threads whitebox_threads_openmp
TSAN_OPTIONS=halt_on_error=1:die_after_fork=0 \
  ctest --test-dir build/tsan-threads -R '^whitebox_threads' --output-on-failure -j"$jobs"
