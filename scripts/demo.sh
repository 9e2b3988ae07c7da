#!/usr/bin/env bash
# Builds the optimised library and runs the demonstration program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNBLAS_TESTS=OFF
cmake --build build/release --target tarnblas_demo -j"$(nproc)"
./build/release/tarnblas_demo
