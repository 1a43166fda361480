#!/usr/bin/env bash
# Runs a test program for CTest so that a test it could not run on this machine shows: a program
# that passed while GoogleTest skipped a test ("[  SKIPPED ]") or a test skipped one of its rows
# ("[ SKIPPED  ] row ...") ends with 77, which the entry's SKIP_RETURN_CODE shows as skipped. Any
# other status is the program's own, so a failure stays a failure whatever was skipped beside it
# (CTest's SKIP_REGULAR_EXPRESSION would report a program that failed one test and skipped another
# as skipped).
#
#   bash tests/support/visible-skips.sh PROGRAM [ARGUMENT...]
set -uo pipefail

log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if ((status > 128)); then
    echo "${1##*/} ended by signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null))"
fi
((status == 0)) || exit "$status"
# GoogleTest names a skipped test when it ends and again in its summary.
mapfile -t skipped < <(grep -E '^\[  SKIPPED \] [^0-9]|^\[ SKIPPED  \] ' "$log" |
    sed -E 's/ \([0-9]+ ms\)$//' | awk '!seen[$0]++')
((${#skipped[@]})) || exit 0
echo "${1##*/} passed, but ${#skipped[@]} test(s) or row(s) could not run on this machine:"
printf '  %s\n' "${skipped[@]}"
exit 77
