#!/usr/bin/env bash
# Makes the claim database of sample clinics in the room the check before recording asks for it,
# and no more: EDI_DATA_060 stands on a tmpfs of its own, and edi060-stage --room fills that disk
# once the check has asked, so that the copy, the claim sheet, the stamping (with its journal) and
# the publishing find only that room. Prints, for each clinic, the room asked, what the making
# took at its height (the file with the journal beside it) and the ratio of the two.
#
#   bash bench/claim-room.sh [--seed N] STAGE SAMPLE [PATIENTS...]
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample (a Release build for 5,000
# patients). PATIENTS defaults to 40 200 5000: March 2005 of a sample clinic of that many patients
# and seed SEED (1).
#
# Exits 0 when every claim database was made in the room asked and the room stays within twice
# what the making took, 1 otherwise, 2 on a run that could not be set up, 77 (skipped) where no
# tmpfs can be mounted (root only). A failure says what failed and prints the last lines of the
# program that failed; a command of the script itself that fails is named with its line.
set -euo pipefail

seed=1
while [[ $# -gt 0 && $1 == --* ]]; do
    case $1 in
    --seed) seed=$2 ;;
    *)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 2
        ;;
    esac
    shift 2
done
[[ $# -ge 2 ]] || {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 2
}
stage_bin=$1
sample_bin=$2
shift 2
sizes=("$@")
((${#sizes[@]})) || sizes=(40 200 5000)
for tool in "$stage_bin" "$sample_bin"; do
    [[ -x $tool ]] || {
        echo "claim-room.sh: $tool is missing; build it first" >&2
        exit 2
    }
done

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh" --work-only

# Says why a clinic's run failed: what failed, and the last lines the command printed.
told_failure() { # what log...
    local log printed=
    echo "claim-room.sh: $1; its last lines:"
    shift
    for log in "$@"; do
        if [[ -s $log ]]; then
            tail -n 8 "$log" | sed 's/^/    /'
            printed=1
        fi
    done
    [[ -n $printed ]] || echo "    (none: it printed nothing)"
    return 0
}

status=0
printf '%-10s %14s %14s %7s  %s\n' patients "room asked" "making took" ratio result
for patients in "${sizes[@]}"; do
    dir=$work/p$patients
    mkdir -p "$dir/home/EDI_DATA_060"
    rc=0
    "$sample_bin" --out "$dir/clinic" --patients "$patients" --year 2005 --month 3 \
        --seed "$seed" --maininit "$dir/home" >"$dir/sample.log" 2>&1 || rc=$?
    if ((rc != 0)); then
        told_failure "making the sample clinic of $patients patients failed (exit $rc)" \
            "$dir/sample.log"
        exit 2
    fi
    # Room for the staging (the temporary claim database and its journals) and for the claim
    # database beside it: about 30 KB a patient for each, and some.
    size=$((patients * 64 + 16384))k
    if ! mount_small "$size" "$dir/home/EDI_DATA_060"; then
        if ((EUID != 0)); then
            echo "claim-room.sh: skipped: cannot mount a tmpfs (root only)" >&2
            exit 77
        fi
        echo "claim-room.sh: skipped: mount -t tmpfs -o size=$size refused here, as root" >&2
        exit 77
    fi
    chmod 700 "$dir/home/EDI_DATA_060"
    result=made
    rc=0
    "$stage_bin" --clinic "$dir/clinic" --home "$dir/home" --year 2005 \
        --month 3 --files "$dir/GEN_IN" --today 2005-04-10 --room >"$dir/out" 2>"$dir/err" || rc=$?
    line=$(grep '^claim database room:' "$dir/out" || true)
    asked=$(awk '{ print $5 }' <<<"$line")
    took=$(awk '{ print $10 }' <<<"$line" | tr -d ':')
    ratio=$(awk '{ print $11 }' <<<"$line")
    why=
    if ((rc != 0)); then
        result="FAILED: $(tail -n 1 "$dir/err")"
        why="the claim-file run of $patients patients failed (exit $rc)"
    elif [[ -z $line ]]; then
        result="FAILED: no 'claim database room:' line"
        why="the claim-file run of $patients patients printed no 'claim database room:' line"
    elif awk -v r="$ratio" 'BEGIN { exit !(r > 2.0 || r < 1.0) }'; then
        result="room asked is not within 1 to 2 times what the making took"
        status=1
    fi
    printf '%-10s %14s %14s %7s  %s\n' "$patients" "${asked:--}" "${took:--}" "${ratio:--}" \
        "$result"
    if [[ -n $why ]]; then
        told_failure "$why" "$dir/err" "$dir/out"
        status=1
    fi
    # The disk goes with its clinic: the next clinic's run never shares its room.
    umount "$dir/home/EDI_DATA_060" 2>/dev/null || true
done
exit $status
