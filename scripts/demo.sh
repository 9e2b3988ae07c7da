#!/usr/bin/env bash
# Builds the optimised libraries and runs the demonstrations: the native interface
# (examples/demo.c) and the standard one, libblas.so.3 (examples/standard_demo.c).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNBLAS_TESTS=OFF
cmake --build build/release --target tarnblas_demo tarnblas_standard_demo -j"$(nproc)"
./build/release/tarnblas_demo
echo
./build/release/tarnblas_standard_demo
