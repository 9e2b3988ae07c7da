#!/usr/bin/env bash
# Levels 1 and 2 fix the order and rounding of every operation, so no object outside the GEMM
# micro-kernels may contain a fused multiply-add: GCC can form one from separate multiplies and
# adds in vectorised complex loops even under -ffp-contract=off. Arguments: the library's
# object files; GEMM kernel objects (gemm_*) are allowed to fuse. sdot's predicted-sum objects
# (*_predicted_*) may hold scalar single-precision ones, its predictions (each checked against
# the exact step before it counts), and nothing else fused.
set -euo pipefail
status=0
checked=0
for obj in "$@"; do
  [ -f "$obj" ] || { echo "no such object: $obj"; exit 1; }
  case "$(basename "$obj")" in gemm_*) continue ;; esac
  checked=$((checked + 1))
  fused=$(objdump -d --no-show-raw-insn "$obj" | grep -E $'\tv?f(n)?m(add|sub)' || true)
  case "$(basename "$obj")" in
    *_predicted_*) fused=$(echo "$fused" | grep -vE $'\tvfmadd(132|213|231)ss ' || true) ;;
  esac
  n=$(echo -n "$fused" | grep -c . || true)
  if [ "$n" -ne 0 ]; then
    echo "fused multiply-add instructions in $obj: $n"
    status=1
  fi
done
echo "checked $checked objects for fused multiply-adds"
exit $status
