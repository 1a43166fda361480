#!/usr/bin/env bash
# SQLite's temporary folder (SQLITE_TMPDIR) on a small disk that is full while edi060-stage --files
# writes the claim of a sample clinic: the run hands over a whole set and records it, or it is
# refused before the claim is recorded, naming that folder; never a history row without a set.
# Where strace can watch the run, nothing may be opened in that folder at all: the claim
# database's copy sorts its rows and the claim files are read in their order without SQLite's
# temporary files (a large clinic's sorts would otherwise spill there, on a disk nobody asked for
# room).
#
#   bash bench/stage_sqlite_tmp.sh STAGE SAMPLE [PATIENTS]
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample. PATIENTS (5000 by default, as
# CTest runs it) sizes the sample clinic of March 2005; from about 1,000 patients on, the sorts
# pass what SQLite keeps in memory before it writes to its temporary folder. By hand, larger, on a
# Release build:
#   bash bench/stage_sqlite_tmp.sh build/rel/bin/edi060-stage build/rel/bin/edi060-sample 10000
#
# Exit 0 when every check held, 1 when one failed, 77 (skipped) where no tmpfs can be mounted
# (root only) or sqlite3 is missing.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

patients=${3:-5000}
year=2005
month=3
files=(H010 K020.1 K020.2 K020.3 K020.4)

temporary=$work/sqlite-tmp
if ! mount_small 64k "$temporary"; then
    echo "skipped: no small file system can be mounted here (root only)"
    exit 77
fi
head -c 1m /dev/zero >"$temporary/.filler" 2>/dev/null

"$sample" --out "$work/clinic" --patients "$patients" --seed 1 --maininit "$work/home" \
    >/dev/null || { echo "cannot make the sample clinic"; exit 1; }

history_rows() {
    sqlite3 "$work/clinic/edihistory.db" "SELECT COUNT(*) FROM EDIHistory" 2>/dev/null || echo "?"
}

# strace where it can follow a run here (a container may refuse ptrace).
trace=()
if command -v strace >/dev/null && strace -f --seccomp-bpf -o /dev/null true 2>/dev/null; then
    trace=(strace -f --seccomp-bpf -e "trace=open,openat,openat2,creat" -o "$work/trace")
else
    echo "not traced: strace is missing or cannot follow a process here"
fi

before=$(history_rows)
mkdir -p "$work/out"
log=$(SQLITE_TMPDIR=$temporary timeout 540 "${trace[@]}" "$stage" --clinic "$work/clinic" \
    --home "$work/home" --year $year --month $month --files "$work/out" 2>&1)
rc=$?
after=$(history_rows)
present=0
for f in "${files[@]}"; do [[ -f $work/out/$f ]] && present=$((present + 1)); done

if ((rc == 0)); then
    ((present == ${#files[@]})) || fail "the run succeeded with $present of ${#files[@]} claim files"
    ((after == before + 1)) || fail "the run succeeded, history rows $before -> $after"
    # The set is the claim the run recorded: its number at the head of the statements file.
    made=$(sed -n 's|^claim database: .*/\([0-9]\{10\}\)BOH.*|\1|p' <<<"$log")
    [[ -n $made && $(head -c 10 "$work/out/K020.1") == "$made" ]] ||
        fail "the set is not the claim recorded ('$made')"
    echo "a whole set at $patients patients with SQLite's temporary folder full"
else
    [[ $before == "$after" ]] ||
        fail "refused (exit $rc) after recording: history rows $before -> $after: $(tail -n 2 <<<"$log")"
    grep -qF -- "$temporary" <<<"$log" ||
        fail "refused (exit $rc) without naming $temporary: $(tail -n 2 <<<"$log")"
    ((present == 0)) || fail "refused with $present claim files handed over"
fi
grep -E '^(EC_CopyTemp2CheongGu|SamFileSet::WriteSet|total|peak memory)' <<<"$log"

if ((${#trace[@]})); then
    opened=$(grep -F "\"$temporary/" "$work/trace" | grep -vF "$temporary/.filler")
    [[ -z $opened ]] ||
        fail "SQLite opened $(wc -l <<<"$opened") files in its temporary folder: $(head -n 2 <<<"$opened")"
fi

((failures == 0)) || exit 1
echo "all checks held"
