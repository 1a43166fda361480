#!/usr/bin/env bash
# The CTest entry visible_skips: visible-skips.sh runs stand-ins of a test program that print what
# GoogleTest and the tests' skipped rows print, and must end each with the status CTest reads
# (77, shown as skipped, only for a pass with something skipped; otherwise the program's own) and
# say what it must. Without this, a wrapper that ended a pass with skips with 0 would report every
# entry that could not run its tests on this machine as passed, and no test would notice.
#
#   bash tests/support/visible-skips-check.sh
set -uo pipefail

wrapper=$(dirname "$(readlink -f "$0")")/visible-skips.sh
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

summary_passed='[==========] 2 tests from 2 test suites ran. (5 ms total)
[  PASSED  ] 2 tests.'
test_skipped='[ RUN      ] WorkLock.Helper
Lock.cpp:37: Skipped
only run as a child process
[  SKIPPED ] WorkLock.Helper (0 ms)
[ RUN      ] Money.Sums
[       OK ] Money.Sums (3 ms)
[==========] 2 tests from 2 test suites ran. (5 ms total)
[  PASSED  ] 1 test.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] WorkLock.Helper'
row_skipped='[ RUN      ] Folder.Rows
[ SKIPPED  ] row "immutable": the attribute cannot be set here
[       OK ] Folder.Rows (3 ms)
[==========] 1 test from 1 test suite ran. (3 ms total)
[  PASSED  ] 1 test.'
failed_beside_skip='[  SKIPPED ] WorkLock.Helper (0 ms)
[  FAILED  ] Money.Sums (3 ms)
[  PASSED  ] 0 tests.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] WorkLock.Helper
[  FAILED  ] 1 test, listed below:
[  FAILED  ] Money.Sums'

# name | what the stand-in prints | how it ends | the wrapper's status | a line it must print
# (for a skip: the one skipped test or row it names, once however often GoogleTest named it)
cases=(
    "nothing skipped|$summary_passed|exit 0|0|[  PASSED  ] 2 tests."
    "a test skipped|$test_skipped|exit 0|77|  [  SKIPPED ] WorkLock.Helper"
    "a row skipped|$row_skipped|exit 0|77|  [ SKIPPED  ] row \"immutable\": the attribute cannot be set here"
    "a failure beside a skip|$failed_beside_skip|exit 1|1|[  FAILED  ] Money.Sums"
    "a crash beside a skip|$test_skipped|kill -KILL \$\$|137|stand-in ended by signal 9 (KILL)"
)

# True when $2 is a whole line of $1.
has_line() {
    [[ $'\n'$1$'\n' == *$'\n'"$2"$'\n'* ]]
}

touch "$scratch/stand-in" && chmod +x "$scratch/stand-in" || exit 1
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name printed ending want says <<<"${row//$'\n'/$'\x1f'}"
    printed=${printed//$'\x1f'/$'\n'}
    printf '#!/usr/bin/env bash\ncat <<'\''END'\''\n%s\nEND\n%s\n' "$printed" "$ending" \
        >"$scratch/stand-in"
    out=$(bash "$wrapper" "$scratch/stand-in" 2>&1)
    got=$?
    problem=
    ((got == want)) || problem="ended with $got, not $want"
    has_line "$out" "$says" || problem+="${problem:+; }did not say: $says"
    # A skip is reported only for a pass, and each skipped test or row once.
    if ((want != 77)) && [[ $out == *"could not run on this machine"* ]]; then
        problem+="${problem:+; }reported a skip for a program that did not pass"
    fi
    named=0
    while IFS= read -r line; do
        [[ $line == '  ['* ]] && named=$((named + 1))
    done <<<"$out"
    if ((want == 77)) && { ((named != 1)) || ! has_line "$out" \
        "stand-in passed, but 1 test(s) or row(s) could not run on this machine:"; }; then
        problem+="${problem:+; }did not name exactly one skipped test or row"
    fi
    if [[ -n $problem ]]; then
        echo "FAILED: $name: $problem. The wrapper said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    else
        echo "ok: $name (status $got)"
    fi
done
((failures == 0))
