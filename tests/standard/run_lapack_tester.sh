#!/usr/bin/env bash
# Runs one of LAPACK's test programs (Debian's liblapack-test) with our libblas.so.3 under the
# reference LAPACK. Usage: run_lapack_tester.sh <library path> <tester> <input file>.
# Passes when the program ends normally and no test ratio exceeds its threshold.
set -euo pipefail
libpath=$1 tester=$2 input=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Our libblas.so.3 (the first folder of the path) under the reference LAPACK (the second).
ours=${libpath%%:*}
served=$(LD_LIBRARY_PATH="$libpath${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ldd "$tester" | awk '/libblas\.so\.3/ {print $3}')
case "$served" in
  "$ours"/*) echo "BLAS served by $served" ;;
  *) echo "the tester would load '$served', not our library from $ours"; exit 1 ;;
esac
status=0
LD_LIBRARY_PATH="$libpath${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" timeout 900 "$tester" < "$input" > out 2> err || status=$?
grep -E 'passed the threshold|failed to pass|End of tests' out | sort | uniq -c | sed 's/^/  /' | head -40 || true
if [ "$status" -ne 0 ]; then echo "tester exited with $status"; tail -20 out; cat err; exit 1; fi
if grep -qiE 'failed to pass|illegal|error exits.*fail|\*\*\*' out; then
  echo "failures reported:"; grep -niE -B2 'failed to pass|illegal|\*\*\*' out | head -60; exit 1
fi
grep -q 'End of tests' out || { echo "the tests did not reach their end"; tail -20 out; exit 1; }
echo passed
