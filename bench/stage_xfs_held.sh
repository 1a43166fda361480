#!/usr/bin/env bash
# The claim files handed over into an input folder on XFS, where the disk holds back room to make
# each file (DiskRoom::makingHeld), through edi060-stage --files:
#
#   bash bench/stage_xfs_held.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample (March 2005 of the sample clinic,
# seed 11). Each part has a loop-mounted XFS image of its own (4 KiB blocks, mounted without
# options) holding the input folder; the component folder with EDI_DATA_060 stays on the work
# folder's disk. The earlier set is handed over first, then the disk is filled and its free space
# set exactly, in one piece or in holes of one block (a filler file of blocks of bytes and blocks
# of zeros in turn, the zero blocks dug out):
#   small_10   a set of 10 patients, every file far under the 192 KiB XFS holds back to make one,
#              so that the count holds what the last file made (the largest) falls short of that.
#              In one piece and in holes, from 80 and 200 KB free (below the count) and from a
#              block less than the N told: refused before recording, naming N and M (from a block
#              less a whole set may come at once: N holds some room at worst); the disk then gets
#              exactly N - M more and the next run must hand over a whole set. A count without
#              the hold-back asks too little: the disk refuses the last file once the count has
#              passed, and a second refusal comes.
#   window_200 the set of 200 patients as the window writes it, MEDLOG.ENC with it (edi060-stage
#              --medlog), free space in holes, from 600 and 1,436 KB: the refusal's N must be the
#              figure the README gives for it (1,492 KB, the set's files asked smallest first; see
#              "Room given by the disk"), and freeing N - M must give a whole set.
# After every refusal the input folder and EDI_DATA_060 (every name, each file's size) must be
# what they were before it, and M must be what the disk then has (KB, rounded down).
# One part alone: STAGE_PARTS=small_10.
# Exit 0 when every check held, 1 when one failed, 77 when it cannot run here (sqlite3, root for
# the loop mounts, fallocate, mkfs.xfs).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

((EUID == 0)) || {
    echo "skipped: the disk images are mounted through loop devices (root only)"
    exit 77
}
command -v fallocate >/dev/null && command -v mkfs.xfs >/dev/null || {
    echo "skipped: fallocate or mkfs.xfs (xfsprogs) is missing"
    exit 77
}

year=2005
month=3
set_names=(H010 K020.1 K020.2 K020.3 K020.4)
before_recording='step (HandOver::Take|CheckHandOver) failed'
# A need told by the check: "<what>에 약 N KB가 필요하지만 M KB만".
need_told='에 약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만'
block=4096
# What XFS holds back to make a file, in the count (see "How room is counted").
held=$((192 * 1024))

kb() { echo $((($1 + 1023) / 1024)); }

# Every name below a folder, hidden ones too, with each file's size: what a refusal must leave.
listing() { # folder
    [[ -d $1 ]] || return 0
    (cd "$1" && find . -mindepth 1 \( -type f -printf '%p %s\n' \) -o \( ! -type f -printf '%p %y\n' \) |
        LC_ALL=C sort)
}

# The sample clinic of a size with its component folder, an XFS disk of its own holding the input
# folder, and the earlier set handed over there; 1 (told) when any of it cannot be done.
start_disk() { # label patients
    clinic=$work/clinic-$1
    home=$work/home-$1
    disk=$work/$1
    input=$disk/GEN_IN
    local image=$work/$1.img
    "$sample" --out "$clinic" --patients "$2" --seed 11 --maininit "$home" >/dev/null || {
        fail "$1: cannot make the sample clinic"
        return 1
    }
    # mkfs.xfs makes a disk under 300 MB only for its own test suite's environment; a small disk
    # keeps the filling short.
    truncate -s 32M "$image" &&
        TEST_DIR=$work TEST_DEV=$image QA_CHECK_FS=xfs \
            mkfs.xfs -q -f -b size=$block "$image" >/dev/null 2>&1 &&
        mount_with "$disk" mount -o loop "$image" "$disk" && mkdir "$input" || {
        skip "$1 (no XFS disk can be made and mounted here)"
        return 1
    }
    run_once "$1, the earlier set" "$clinic" "$home" "$input"
    [[ $outcome == handed ]] || {
        fail "$1: the earlier set was not handed over: $told $(tail -n 2 <<<"$run_log")"
        return 1
    }
}

# The disk filled, its free space to be set by free_to: in one piece (a filler of bytes) or in
# holes of one block.
fill_disk() { # layout
    rm -f "$disk/.filler"
    layout=$1
    if [[ $1 == holes ]]; then
        make_pattern "$work/pattern" "$block" $(($(stat -f -c '%b * %S' "$disk") / block / 2))
        fill_with_pattern "$disk" "$work/pattern"
        dug=0 refilled=0
    else
        tr '\0' 'f' </dev/zero 2>/dev/null | dd of="$disk/.filler" bs=1M status=none 2>/dev/null
        sync -f "$disk"
    fi
}

# Sets the disk's free space to exactly free bytes: holes dug (or written again) in the filler, or
# the filler in one piece cut short at its end (written anew to the brim first where the disk has
# more than that: growing it would take its map's blocks where they fall).
free_to() { # free
    if [[ $layout == holes ]]; then
        dig_to "$disk" "$block" "$1"
        return
    fi
    local now
    if (($(free_bytes "$disk") > $1)); then fill_disk piece; fi
    for _ in $(seq 1 20); do
        now=$(free_bytes "$disk")
        ((now == $1)) && return 0
        ((now < $1)) || return 1
        truncate -s $(($(stat -c %s "$disk/.filler") - ($1 - now))) "$disk/.filler" || return 1
    done
    return 1
}

# One run from free bytes free: outcome as run_once sets it; a refusal must name one figure of
# room (n and m, KB), leave both folders as the run found them, and tell as left what the disk
# then has. Sets after (the disk's free bytes once the run has ended).
run_from() { # label free
    local input_before data_before line
    free_to "$2" || {
        fail "$1: cannot set the free space to $(kb "$2") KB"
        return 1
    }
    input_before=$(listing "$input")
    data_before=$(listing "$home/EDI_DATA_060")
    run_once "$1, $(kb "$2") KB free" "$clinic" "$home" "$input"
    after=$(free_bytes "$disk")
    n='' m=''
    [[ $outcome == refused ]] || return 0
    [[ $(listing "$input") == "$input_before" ]] ||
        fail "$1: the input folder changed: $(diff <(echo "$input_before") <(listing "$input") | tr '\n' ' ')"
    [[ $(listing "$home/EDI_DATA_060") == "$data_before" ]] ||
        fail "$1: EDI_DATA_060 changed: $(diff <(echo "$data_before") <(listing "$home/EDI_DATA_060") | tr '\n' ' ')"
    line=$(grep -oE -- "$need_told" <<<"$told")
    if (($(grep -c . <<<"$line") != 1)) || [[ ! $line =~ $need_told ]]; then
        fail "$1: refused without one figure of room: ${told:-$(tail -n 2 <<<"$run_log")}"
        return 1
    fi
    n=${BASH_REMATCH[1]} m=${BASH_REMATCH[2]}
    ((m == after / 1024)) ||
        fail "$1: told $m KB left where the disk has $((after / 1024)) KB after the refusal"
    echo "  $1: $(kb "$2") KB free: refused, $n KB needed, $m KB left"
}

# The disk given exactly N - M more than it has after the refusal: the next run must hand over a
# whole set.
whole_after_freeing() { # label
    local target=$((after + (n - m) * 1024)) asked=$n left=$m
    target=$(((target + block - 1) / block * block))
    run_from "$1, $asked - $left KB freed" "$target" || return 1
    case $outcome in
    handed) echo "  $1: $(kb "$target") KB free: a whole set" ;;
    refused) fail "$1: refused again after $asked - $left KB freed: $n KB needed, $m KB left" ;;
    esac
}

rows=()
row() { rows+=("$(printf '%-11s %-6s %9s  %-24s %s' "$@")"); }

# From each start (KB, or "short": a block less than the first refusal's N) on the disk in one
# piece and in holes; the starts in KB are below the count, so that the count refuses them.
small_set() { # part patients start...
    local part=$1 patients=$2 layout_of_run start f size largest=0 failed_before told_rows first_n
    shift 2
    start_disk "$part" "$patients" || return
    for f in "${set_names[@]}"; do
        size=$(stat -c %s "$input/$f")
        ((size > largest)) && largest=$size
    done
    # The case this part is for: every file of the set made in less than XFS holds back.
    ((largest + block <= held)) ||
        fail "$part: the largest file of the set takes $largest bytes, not under $held"
    for layout_of_run in piece holes; do
        failed_before=$failures told_rows=() first_n=
        fill_disk "$layout_of_run"
        for start in "$@"; do
            local label="$part, $layout_of_run, from $start"
            if [[ $start == short ]]; then
                [[ -n $first_n ]] || continue
                start=$((first_n * 1024 - block))
            else
                start=$((start * 1024))
            fi
            run_from "$label" "$start" || continue
            case $outcome in
            handed)
                # A block short of a figure that holds some room at worst may be enough.
                [[ $label == *short ]] || fail "$label: handed over from $(kb "$start") KB free"
                echo "  $label: $(kb "$start") KB free: a whole set at once"
                told_rows+=("whole")
                ;;
            refused)
                told_rows+=("$n/$m")
                [[ -n $first_n ]] || first_n=$n
                whole_after_freeing "$label"
                ;;
            esac
        done
        local result=ok
        ((failures == failed_before)) || result=FAILED
        row "$part" "$layout_of_run" "$(kb "$largest")" "${told_rows[*]:--}" "$result"
    done
}

if part small_10; then
    small_set small_10 10 80 200 short
fi

if part window_200; then
    # The README's figure for this set ("Room given by the disk": the table of the refusals'
    # figures and the paragraph on MEDLOG.ENC), whatever the start below it.
    readme_n=1492
    printf '#!/bin/sh\nexec %q --medlog "$@"\n' "$stage" >"$work/stage-window"
    chmod +x "$work/stage-window"
    stage=$work/stage-window
    if start_disk window_200 200; then
        failed_before=$failures told_rows=()
        fill_disk holes
        for start in 600 1436; do
            run_from "window_200, from $start KB" $((start * 1024)) || continue
            if [[ $outcome != refused ]]; then
                fail "window_200: handed over from $start KB free"
                continue
            fi
            told_rows+=("$n/$m")
            ((n == readme_n)) ||
                fail "window_200, from $start KB: refused with $n KB needed where the README gives $readme_n KB"
            whole_after_freeing "window_200, from $start KB"
        done
        result=ok
        ((failures == failed_before)) || result=FAILED
        row window_200 holes - "${told_rows[*]:--}" "$result"
    fi
fi

if ((${#rows[@]})); then
    printf '%-11s %-6s %9s  %-24s %s\n' part free "largest" "refused: N/M (KB)" result
    printf '%s\n' "${rows[@]}"
fi
((failures == 0))
