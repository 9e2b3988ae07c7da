#!/usr/bin/env bash
# Runs one of the reference's own testers (Debian's libblas-test / libblas64-test) against our
# library: the tester links libblas.so.3 (or libblas64.so.3) by name, and LD_LIBRARY_PATH makes
# that name ours. Usage: run_reference_tester.sh <our-lib-dir> <tester> [<input file>].
# Passes when the tester ends normally, reports the end of its tests, and prints no failure.
set -euo pipefail
libdir=$1 tester=$2 input=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if [ -n "$input" ]; then cp "$input" input; else : > input; fi
# The tester must load our library, not the system's, under the name it was linked against.
served=$(LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ldd "$tester" | awk '/libblas(64)?\.so\.3/ {print $3}')
case "$served" in
  "$libdir"/*) echo "served by $served" ;;
  *) echo "the tester would load '$served', not our library from $libdir"; exit 1 ;;
esac
status=0
LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" timeout 600 "$tester" < input > stdout 2> stderr || status=$?
# The Fortran testers write their summary to a file named in the input; the CBLAS ones to stdout.
cat stdout ./*.out 2>/dev/null > all || true
grep -E 'PASS|FAIL|SUSPECT|FATAL' all | sort | uniq -c | sed 's/^/  /' || true
if [ "$status" -ne 0 ]; then echo "tester exited with $status"; cat stderr; exit 1; fi
if grep -qE 'FAIL|SUSPECT|FATAL|\*\*\*\*\*|NOT TESTED|WAS CALLED' all; then
  echo "failures reported:"; grep -nE -B3 'FAIL|SUSPECT|FATAL|\*\*\*\*\*|NOT TESTED|WAS CALLED' all | head -60; exit 1
fi
if ! grep -q 'PASS' all; then echo "no test passed"; head -50 all; exit 1; fi
echo "passed"
