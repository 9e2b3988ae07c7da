#!/usr/bin/env bash
# Installs what building and testing tarnblas needs on a fresh Debian machine; with --bench
# also the peer libraries and plotting used by the benchmark runner.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
packages=(build-essential cmake pkg-config libgtest-dev clang libclang-rt-14-dev
          libblas3 libblas-dev libblas64-3 libblas-test libblas64-test liblapack3 liblapack-test
          python3 python3-numpy python3-scipy python3-pytest)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libbenchmark-dev libopenblas0-pthread libblis4-pthread libblis4-openmp libxsmm-dev python3 python3-matplotlib)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y "${missing[@]}"
fi
