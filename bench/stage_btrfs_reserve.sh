#!/usr/bin/env bash
# The claim database made on btrfs in the room the check before recording reserves for it, through
# edi060-stage --files (the wizard's steps), EDI_DATA_060 and the input folder on two subvolumes of
# one btrfs pool on a loop image of its own:
#
#   bash bench/stage_btrfs_reserve.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample (March 2005 of the sample clinic of
# the part's size, seed 1). Parts (STAGE_PARTS=pool_500 runs one alone):
#   pool_40, pool_500, pool_2000  a pool as mkfs.btrfs makes it (metadata apart from the data,
#                                 kept twice): 40, 500 and 2,000 patients;
#   mixed_40                      a pool of mixed block groups (mkfs.btrfs --mixed: data and
#                                 metadata in one space, as on a small disk): 40 patients, where
#                                 the metadata btrfs holds back while a file is written outweighs
#                                 the claim database.
# Each part runs the clinic twice, each time from a fresh component folder, input folder and clinic:
#   1. reserve: edi060-stage --room: once the check has had the disks give their room, the pool
#      is filled, so that the claim database is made in the room reserved for it and no more (the
#      input folder's reserve holding the set's room beside it); the run tells the reserve, the
#      making's height on a disk that writes a page where it stands (T: the file and its journal at
#      their largest) and what GuardedFolder::DiskRoom::rewrites gives btrfs for T (R);
#   2. rewrites: edi060-stage --making-room T+R: the making finds T and R alone, as if the count's
#      bound were exact (on the sample clinics it is 1.34 to 1.68 times T, and that margin would
#      hide a copy-on-write share too small): R must hold what btrfs takes beyond T.
# Each run must hand over a whole set with its history row (exit 0, one history row more, one
# claim database more, the five files in the input folder, no hidden folder left); a run that
# records and then fails is told with its last lines. Prints per part the reserve, T, R, the room
# the second run found, the claim database's size and what the pool took for it at its height
# and at the end (sysfs), and the outcome of each run.
# Exit 0 when every check held, 1 when one failed, 77 when it cannot run here (sqlite3, root for
# the loop mounts, mkfs.btrfs).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

((EUID == 0)) || {
    echo "skipped: the disk images are mounted through loop devices (root only)"
    exit 77
}
if ! command -v mkfs.btrfs >/dev/null || ! command -v btrfs >/dev/null; then
    echo "skipped: mkfs.btrfs or btrfs (btrfs-progs) is missing"
    exit 77
fi

year=2005
month=3
set_names=(H010 K020.1 K020.2 K020.3 K020.4)

kb() { echo $((($1 + 1023) / 1024)); }
ran=0 skipped=0

# A number the run printed: the first group of the pattern.
told() { # pattern
    sed -nE "s/$1/\\1/p" <<<"$run_log" | head -n 1
}

# One run from a fresh component folder, input folder and clinic, which must hand over a whole
# set with its history row; outcome is ok or FAILED.
run_whole() { # label options...
    local label=$1 rows_before dbs_before rc f failed_before=$failures
    shift
    rm -rf "$home" "$input" "$clinic"
    sync -f "$disk"
    if ! cp -a "$work/clinic" "$clinic" || ! cp -a "$work/home" "$home" || ! mkdir "$input"; then
        fail "$label: cannot set up the run"
        outcome=FAILED
        return
    fi
    rows_before=$(history_rows "$clinic")
    dbs_before=$(claim_databases "$home")
    run_log=$(EDI060_STAGE_WATCH=1 "$stage" --clinic "$clinic" --home "$home" --year "$year" \
        --month "$month" --files "$input" --today 2005-04-10 "$@" 2>&1)
    rc=$?
    if [[ $(history_rows "$clinic") == "$rows_before" ]]; then
        fail "$label: refused before recording (exit $rc): $(tail -n 1 <<<"$run_log")"
    else
        ((rc == 0)) || fail "$label: recorded, then failed (exit $rc): $(grep -E 'step .* failed' <<<"$run_log" | head -n 1)"
        [[ $(history_rows "$clinic") == $((rows_before + 1)) ]] || fail "$label: more than one history row"
        [[ $(claim_databases "$home") == $((dbs_before + 1)) ]] || fail "$label: no claim database"
        local missing=()
        for f in "${set_names[@]}"; do
            [[ -f $input/$f ]] || missing+=("$f")
        done
        ((${#missing[@]} == 0)) || fail "$label: missing after the run: ${missing[*]}"
        [[ -e $input/.edi060-handover ]] && fail "$label: the hidden folder stays"
    fi
    outcome=ok
    ((failures == failed_before)) || outcome=FAILED
}

row() { printf '%-10s %8s %11s %11s %11s %11s %11s %11s %11s  %s\n' "$@"; }
table=("$(row part patients "reserve KB" "T KB" "R KB" "found KB" "db KB" "peak KB" "stays KB" \
    "reserve/rewrites")")

# One part: a pool of the kind, a clinic of the size.
part_run() { # part patients mkfs-options...
    local part=$1 patients=$2 image size_mb reserve height rewrites found first
    shift 2
    rm -rf "${work:?}/clinic" "${work:?}/home"
    "$sample" --out "$work/clinic" --patients "$patients" --year "$year" --month "$month" \
        --seed 1 --maininit "$work/home" >/dev/null || {
        fail "$part: cannot make the sample clinic"
        return
    }
    # The pool holds the temporary claim database, the claim database, both reserves, the set and
    # what --making-room sets aside: about 120 KB a patient, and the pool's own chunks.
    size_mb=$((patients * 120 / 1000 + 160))
    image=$work/$part.img disk=$work/$part
    if ! truncate -s "${size_mb}M" "$image" || ! mkfs.btrfs -q -f "$@" "$image" >/dev/null 2>&1 ||
        ! mount_with "$disk" mount -o loop "$image" "$disk" ||
        ! btrfs subvolume create "$disk/data" >/dev/null ||
        ! btrfs subvolume create "$disk/input" >/dev/null; then
        echo "skipped: $part (no btrfs pool can be made and mounted here)"
        skipped=$((skipped + 1))
        return
    fi
    ran=$((ran + 1))
    home=$disk/data/component input=$disk/input/GEN_IN clinic=$work/clinic-run

    run_whole "$part, the reserve" --room
    first=$outcome
    reserve=$(told '^room reserved: .*EDI_DATA_060 ([0-9]+) bytes.*$')
    height=$(told '^claim database room: .*the making took ([0-9]+):.*$')
    rewrites=$(told '^rewrites room: ([0-9]+) bytes.*$')
    local left
    left=$(told '^room left beside the reserves: ([0-9]+) bytes$')
    # The pool filled: what statfs tells free beside the reserves is less than a block (on mixed
    # block groups statfs tells about 1.7 MB more than a file is given, the metadata btrfs keeps
    # back, so there the filling is taken as the disk's refusal of a block).
    if [[ -z $left ]] || { ((left >= 4096)) && [[ $part != mixed_* ]]; }; then
        fail "$part, the reserve: ${left:-unknown} bytes left free beside the reserves"
    fi
    if [[ -z $height || -z $rewrites ]]; then
        fail "$part: the run told no height or rewrites room"
        table+=("$(row "$part" "$patients" "${reserve:+$(kb "$reserve")}" - - - - - - "$first/-")")
        return
    fi
    echo "  $part: reserve $reserve bytes, height $height, rewrites $rewrites: $first"
    run_whole "$part, the rewrites" --making-room $((height + rewrites))
    found=$(told '^making room: asked [0-9]+ bytes, found ([0-9]+) free$')
    local peak stays db
    peak=$(told '^making peak: \+([0-9]+) data.*$')
    stays=$(told '^making peak: .*stays \+([0-9]+) data.*$')
    db=$(told '^claim database: (.*)$')
    [[ -n $db && -f $db ]] && db=$(kb "$(stat -c '%s' "$db")") || db=-
    echo "  $part: room $((height + rewrites)) bytes, found ${found:-?} free: $outcome"
    table+=("$(row "$part" "$patients" "$(kb "$reserve")" "$(kb "$height")" "$(kb "$rewrites")" \
        "${found:+$(kb "$found")}" "$db" "${peak:+$(kb "$peak")}" "${stays:+$(kb "$stays")}" \
        "$first/$outcome")")
    rm -rf "$home" "$input" "$clinic"
}

if part pool_40; then
    part_run pool_40 40
fi
if part pool_500; then
    part_run pool_500 500
fi
if part pool_2000; then
    part_run pool_2000 2000
fi
if part mixed_40; then
    part_run mixed_40 40 --mixed
fi

printf '%s\n' "${table[@]}"
# Nothing could be tried here: skipped, not passed.
((ran > 0 || skipped == 0 || failures > 0)) || exit 77
((failures == 0))
