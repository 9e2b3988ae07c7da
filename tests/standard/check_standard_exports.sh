#!/usr/bin/env bash
# Checks the dynamic symbol table of libblas.so.3 or libblas64.so.3 against the reference
# library's list (compat/standard_symbols.txt): every name is exported, and for libblas64.so.3
# every name again ending in 64_ (cblas_dgemm64_, dgemm_64_); nothing else is, but for the
# thread controls tarnblas_*; no name of the native interface leaks out, and nothing is left
# to be resolved from libtarn.
# Usage: check_standard_exports.sh <library> <symbol list> [suffixed]
set -euo pipefail
lib=$1 list=$2 suffixed=${3:-}
expected=$(sort -u "$list")
if [ -n "$suffixed" ]; then
  expected=$( (echo "$expected"; echo "$expected" | sed -nE 's/^(.*)_$/\1_64_/p; s/^(cblas_.*[^_])$/\164_/p') | sort -u)
fi
defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort -u)
status=0
missing=$(comm -23 <(echo "$expected") <(echo "$defined"))
extra=$(comm -13 <(echo "$expected") <(echo "$defined") | grep -v '^tarnblas_' || true)
if [ -n "$missing" ]; then echo "missing: $(echo $missing | wc -w)"; echo "$missing" | head -50; status=1; fi
if [ -n "$extra" ]; then echo "exported but not standard:"; echo "$extra" | head -50; status=1; fi
if nm -D --undefined-only "$lib" | grep -qE '\btarn_'; then echo "depends on a tarn_ symbol"; status=1; fi
echo "$(echo "$defined" | wc -l) names exported from $lib"
exit $status
