#!/usr/bin/env bash
# Checks the dynamic symbol table of libtarnblas.so against the public header: every function
# the header declares is defined and exported, no other tarn_ name is exported, and tarn_error
# is imported (undefined), never defined.
set -euo pipefail
lib=$1 header=$2
declared=$(grep -oE '\btarn_blas_[a-z0-9_]+\s*\(' "$header" | sed -E 's/\s*\($//' | sort -u)
defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -E '^tarn' | sort -u)
status=0
missing=$(comm -23 <(echo "$declared") <(echo "$defined"))
extra=$(comm -13 <(echo "$declared") <(echo "$defined"))
if [ -n "$missing" ]; then echo "declared but not exported:"; echo "$missing"; status=1; fi
if [ -n "$extra" ]; then echo "exported but not declared:"; echo "$extra"; status=1; fi
if ! nm -D --undefined-only "$lib" | grep -qE '\btarn_error$'; then
  echo "tarn_error is not an undefined dynamic symbol"; status=1
fi
count_raw=$(echo "$declared" | grep -c '^tarn_blas_raw_' || true)
count_view=$(echo "$declared" | grep -vc '^tarn_blas_raw_' || true)
echo "exported: $count_raw raw kernels, $count_view view-level functions"
exit $status
