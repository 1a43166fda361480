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
# tmpfs can be mounted (root only).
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

status=0
printf '%-10s %14s %14s %7s  %s\n' patients "room asked" "making took" ratio result
for patients in "${sizes[@]}"; do
    dir=$work/p$patients
    mkdir -p "$dir/home/EDI_DATA_060"
    "$sample_bin" --out "$dir/clinic" --patients "$patients" --year 2005 --month 3 \
        --seed "$seed" --maininit "$dir/home" >/dev/null
    # Room for the staging (the temporary claim database and its journals) and for the claim
    # database beside it: about 30 KB a patient for each, and some.
    if ! mount_small "$((patients * 64 + 16384))k" "$dir/home/EDI_DATA_060"; then
        echo "claim-room.sh: skipped: cannot mount a tmpfs (root only)" >&2
        exit 77
    fi
    chmod 700 "$dir/home/EDI_DATA_060"
    result=made
    if ! "$stage_bin" --clinic "$dir/clinic" --home "$dir/home" --year 2005 \
        --month 3 --files "$dir/GEN_IN" --today 2005-04-10 --room >"$dir/out" 2>"$dir/err"; then
        result="FAILED: $(tail -n 1 "$dir/err")"
        status=1
    fi
    line=$(grep '^claim database room:' "$dir/out" || true)
    asked=$(awk '{ print $5 }' <<<"$line")
    took=$(awk '{ print $10 }' <<<"$line" | tr -d ':')
    ratio=$(awk '{ print $11 }' <<<"$line")
    if [[ $result == made ]] && awk -v r="${ratio:-0}" 'BEGIN { exit !(r > 2.0 || r < 1.0) }'; then
        result="room asked is not within 1 to 2 times what the making took"
        status=1
    fi
    printf '%-10s %14s %14s %7s  %s\n' "$patients" "${asked:--}" "${took:--}" "${ratio:--}" \
        "$result"
done
exit $status
