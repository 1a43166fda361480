#!/usr/bin/env bash
# How long edi060-stage --files takes to fail when another program holds one of the clinic's four
# databases locked for the whole run, on a small sample clinic.
#
#   bash bench/locked-wait.sh STAGE SAMPLE [PATIENTS]
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample (a Release build gives the
# figures of the README). For each database the script holds an exclusive lock in sqlite3, runs
# the tool once and prints the seconds until it exited, its exit code and the step that failed.
# Every read of a locked database waits once for the connection's busy timeout (5 s); a step that
# reads it fails after that one wait, whatever the number of codes it looks up. Not part of CTest:
# it measures time.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"
patients=${3:-200}

"$sample" --out "$work/clinic" --patients "$patients" --seed 11 --maininit "$work/home" \
    >/dev/null || { echo "cannot make the sample clinic"; exit 1; }

printf '%-14s %8s %5s  %s\n' "locked" "seconds" "exit" "failed step"
for db in master.db insupx.db insuuspx.db edihistory.db; do
    table=$(sqlite3 "$work/clinic/$db" \
        "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name LIMIT 1")
    hold_database "$work/clinic/$db" "$table"
    start=$(date +%s%N)
    log=$("$stage" --clinic "$work/clinic" --home "$work/home" --year 2005 --month 3 \
        --files "$work/out" 2>&1)
    rc=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    step=$(sed -n 's/^edi060-stage: step \([^ ]*\) failed.*/\1/p' <<<"$log")
    printf '%-14s %8s %5d  %s\n' "$db" "$(printf '%d.%01d' $((ms / 1000)) $((ms % 1000 / 100)))" \
        "$rc" "${step:-(none)}"
    end_family "$holder"
done
