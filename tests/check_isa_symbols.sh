#!/usr/bin/env bash
# An object compiled for AVX2 or AVX-512 must not share a mergeable (weak or unique) definition
# with any other object: the linker keeps one copy of such a symbol, and if it kept the
# AVX-512 copy of a helper that portable code also calls, that code would fault on a CPU
# without AVX-512. Code shared by several ISA builds therefore lives in anonymous namespaces.
# Arguments: the library's object files.
set -euo pipefail
isa_objs=() other_objs=()
for obj in "$@"; do
  [ -f "$obj" ] || { echo "no such object: $obj"; exit 1; }
  case "$obj" in */kernels/avx2/* | */kernels/avx512/*) isa_objs+=("$obj") ;; *) other_objs+=("$obj") ;; esac
done
status=0
for obj in "${isa_objs[@]}"; do
  # DW.ref.* are the compiler's pointers to the exception personality routine (data, the
  # same in every object that has unwinding cleanups, as sanitizer builds do): not code.
  mine=$(nm --defined-only "$obj" | awk '$2 ~ /^[WVu]$/ && $3 !~ /^DW\.ref\./ {print $3}' | sort -u)
  [ -n "$mine" ] || continue
  others=()
  for o in "${isa_objs[@]}" "${other_objs[@]}"; do [ "$o" = "$obj" ] || others+=("$o"); done
  theirs=$(nm --defined-only "${others[@]}" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u)
  shared=$(comm -12 <(echo "$mine") <(echo "$theirs"))
  if [ -n "$shared" ]; then
    echo "$obj shares mergeable definitions with other objects:"
    echo "$shared" | c++filt | head -20
    status=1
  fi
done
[ ${#isa_objs[@]} -gt 0 ] || { echo "no AVX2/AVX-512 objects given"; exit 1; }
echo "checked ${#isa_objs[@]} ISA objects against ${#other_objs[@]} others"
exit $status
