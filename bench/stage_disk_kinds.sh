#!/usr/bin/env bash
# The claim files handed over on the kinds of disk whose allocation a count of room gets wrong,
# through edi060-stage --files, swept from the room asked upward in the disk's units:
#
#   bash bench/stage_disk_kinds.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample (March 2005 of sample clinics of
# the sizes below). Each part is one kind of disk and clinic size (xfs_500, xfs_2000,
# bigalloc_40, bigalloc_500, btrfs_500, btrfs_2000), on a loop-mounted image of its own:
#   xfs       the input folder on XFS (4 KiB blocks) whose free space lies in holes of one block
#             (a filler file of blocks of bytes and blocks of zeros in turn, the zero blocks dug
#             out): a new file there needs room the holes may not give; 500 and 2,000 patients;
#   bigalloc  the input folder on ext4 with 64 KiB clusters (mkfs.ext4 -O bigalloc -C 65536), its
#             free space in holes of one cluster: statfs tells 4 KiB blocks, a 2-byte file takes a
#             cluster; 40 and 500 patients;
#   btrfs     EDI_DATA_060 (of the component folder given by --home) and the input folder on two
#             subvolumes of one btrfs pool: each has its own st_dev, both draw on the same free
#             space; 500 and 2,000 patients.
# For each kind and clinic size the earlier set is handed over first. The disk is then filled and
# left with a quarter of the room that set takes (more where the disk refuses the hidden folder
# before the check looks): the run is refused before recording and tells the room it asks for and
# the room it found (what the run took before it looked is the rest). From the room asked (the
# larger of the two needs where two folders are told apart) the free space grows a unit a step
# (a block on XFS, a cluster on bigalloc, a 32nd of the two needs together on btrfs, where a block
# a step would take hundreds of runs), at most 24 steps, until a whole set is handed over (a
# refusal that asks for far more than the sweep has reached, as the needs of two folders on one
# pool summed, moves the sweep up to that room). Every
# step is refused before recording (no history row, no claim database, the earlier set as it
# was) or hands over a whole set with its history row; a history row without a set fails the
# check, told with the step and the run's last lines, and the sweep goes on from what that run
# left, as a technician's next try would (four such runs in a row end it).
# It prints, per kind and clinic size, the room asked (the last the sweep went by), the steps of each outcome, the room free at
# the whole set, what edi060-stage says it reserved ("room reserved: ..."; "-" where it says
# nothing), what the run wrote (st_blocks of the set's files and of the claim database) and the
# claim database's height on a disk that writes pages in place beside, on btrfs, what the pool
# took at its height while it was made.
# The parts figures_btrfs_500, figures_btrfs_2000, figures_xfs_200, figures_xfs_500,
# figures_window_200 and sparse_200 check the refusals' figures instead, from several starting
# amounts of free space (see figures below); window is the XFS disk of holes with the set written
# as the window writes it, MEDLOG.ENC with it (edi060-stage --medlog); sparse is a tmpfs holding
# both folders, standing in for a share that grants fallocate sparsely; figures_data_xfs_200 has
# EDI_DATA_060 alone on XFS, its free space in one-block holes (data-xfs) and in one piece
# (data-xfswhole), where the temporary claim database the run holds open keeps blocks past its end.
# One part alone: STAGE_PARTS=xfs_500 (a pattern: 'xfs_.*' for both sizes).
# Exit 0 when every check held, 1 when one failed, 77 when it cannot run here (sqlite3, root for
# the loop mounts, fallocate, the kind's mkfs).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

((EUID == 0)) || {
    echo "skipped: the disk images are mounted through loop devices (root only)"
    exit 77
}
command -v fallocate >/dev/null || {
    echo "skipped: fallocate is missing"
    exit 77
}

year=2005
month=3
set_names=(H010 K020.1 K020.2 K020.3 K020.4)
before_recording='step (HandOver::Take|CheckHandOver) failed'
max_steps=24
# A need told by the check: "<what>에 약 N KB가 필요하지만 M KB만".
need_told='에 약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만'

kb() { echo $((($1 + 1023) / 1024)); }

# What the set's files and the newest claim database take on their disks (st_blocks).
written_input() { # input
    local f total=0
    sync -f "$1"
    for f in "${set_names[@]}"; do
        [[ -f $1/$f ]] && total=$((total + $(stat -c '%b' "$1/$f") * 512))
    done
    echo "$total"
}
written_data() { # home
    local newest
    newest=$(find "$1/EDI_DATA_060/" -maxdepth 1 -name '[0-9]*.MDB' -printf '%T@ %p\n' |
        sort -n | tail -n 1 | cut -d' ' -f2-)
    [[ -n $newest ]] || {
        echo 0
        return
    }
    sync -f "$newest"
    echo $(($(stat -c '%b' "$newest") * 512))
}

# The sample clinic and its component folder of a size, made once.
clinic_of() { # patients
    clinic=$work/clinic$1
    [[ -d $clinic ]] && return 0
    "$sample" --out "$clinic" --patients "$1" --seed 11 --maininit "$work/home$1" >/dev/null
}

# A disk of the kind, mounted at disk, with input (the input folder) and home (the component
# folder) set; unit is the step of the sweep's free space on it.
make_disk() { # kind patients
    local size_mb=$(($2 * 40 / 1000 + 24))
    image=$work/$1-$2.img
    disk=$work/$1-$2
    home=$work/home-$1-$2
    input=$disk/GEN_IN
    case $1 in
    xfs | window)
        # mkfs.xfs makes a disk under 300 MB only for its own test suite's environment; a
        # small disk keeps the filling short.
        truncate -s "${size_mb}M" "$image" &&
            TEST_DIR=$work TEST_DEV=$image QA_CHECK_FS=xfs \
                mkfs.xfs -q -f -b size=4096 "$image" >/dev/null 2>&1 &&
            mount_with "$disk" mount -o loop "$image" "$disk" || return 1
        unit=4096
        if [[ $1 == window ]]; then
            printf '#!/bin/sh\nexec %q --medlog "$@"\n' "$stage" >"$work/stage-window"
            chmod +x "$work/stage-window"
            stage=$work/stage-window
        fi
        ;;
    bigalloc)
        size_mb=$((size_mb * 2))
        truncate -s "${size_mb}M" "$image" &&
            mkfs.ext4 -q -F -b 4096 -O bigalloc -C 65536 -m 0 "$image" >/dev/null 2>&1 &&
            mount_with "$disk" mount -o loop "$image" "$disk" || return 1
        unit=65536
        ;;
    btrfs)
        # The pool holds both folders, their earlier set and claim database, the temporary claim
        # database and the store of reserve files.
        size_mb=$(($2 * 100 / 1000 + 160))
        truncate -s "${size_mb}M" "$image" &&
            mkfs.btrfs -q -f "$image" >/dev/null 2>&1 &&
            mount_with "$disk" mount -o loop "$image" "$disk" &&
            btrfs subvolume create "$disk/home" >/dev/null &&
            btrfs subvolume create "$disk/input" >/dev/null || return 1
        home=$disk/home/component
        input=$disk/input/GEN_IN
        unit= # set once the needs are known
        ;;
    data-xfs | data-xfswhole)
        # EDI_DATA_060 alone on XFS (4 KiB blocks, default mount), the input folder on the work
        # folder's disk: its free space in holes of one block (xfs) or in one piece (xfswhole).
        size_mb=$(($2 * 80 / 1000 + 48))
        truncate -s "${size_mb}M" "$image" &&
            TEST_DIR=$work TEST_DEV=$image QA_CHECK_FS=xfs \
                mkfs.xfs -q -f -b size=4096 "$image" >/dev/null 2>&1 &&
            mount_with "$disk" mount -o loop "$image" "$disk" || return 1
        unit=4096
        home=$disk/home
        input=$work/input-$1-$2
        ;;
    data-* | both-*)
        # ext4 of the blocks or clusters the kind names (b1k and b4k: blocks of 1 and 4 KiB; c16k:
        # clusters of 16 KiB on 1 KiB blocks, c64k: of 64 KiB on 4 KiB blocks, which statfs tells
        # as its blocks), holding the component folder with EDI_DATA_060, and the input folder too
        # for both-*; data-* has the input folder on the work folder's disk.
        local geometry
        case ${1#*-} in
        b1k) geometry=(-b 1024) unit=1024 ;;
        b4k) geometry=(-b 4096) unit=4096 ;;
        c16k) geometry=(-b 1024 -O bigalloc -C 16384) unit=16384 ;;
        c64k) geometry=(-b 4096 -O bigalloc -C 65536) unit=65536 ;;
        *) return 1 ;;
        esac
        size_mb=$(($2 * 80 / 1000 + 48))
        truncate -s "${size_mb}M" "$image" &&
            mkfs.ext4 -q -F "${geometry[@]}" -m 0 "$image" >/dev/null 2>&1 &&
            mount_with "$disk" mount -o loop "$image" "$disk" || return 1
        home=$disk/home
        [[ $1 == both-* ]] || input=$work/input-$1-$2
        ;;
    sparse)
        # Both folders on one tmpfs that grants fallocate sparsely (edi060-stage --sparse-room),
        # and every run, once the check has had the disk give its room, fills the disk to the
        # brim beside it (--room): what was not really given is not there when it is written.
        mount_small "$((size_mb * 2))m" "$disk" || return 1
        home=$disk/home
        printf '#!/bin/sh\nexec %q --sparse-room %q --room "$@"\n' "$stage" "$disk" >"$work/stage-sparse"
        chmod +x "$work/stage-sparse"
        stage=$work/stage-sparse
        unit=4096
        ;;
    esac
    cp -a "$work/home$2" "$home" && mkdir "$input"
}

# Fills the disk and leaves it with its free space to be set by free_to: on XFS and ext4 a filler
# file whose zero blocks are dug out one by one; on btrfs, which keeps a dug extent whole until
# all of it is free, a store of reserve files of 64 KiB each (as much as the two needs and the
# sweep may ask) and a filler for the rest, the reserve files removed one by one.
reserve_file=65536
fill_disk() { # kind patients
    case $1 in
    sparse)
        hole=4096
        : >"$disk/.filler"
        ;;
    data-xfswhole)
        hole=4096
        rm -f "$disk/.filler"
        ;;
    xfs | window | bigalloc | data-* | both-*)
        local block=4096
        [[ $1 == bigalloc ]] && block=65536
        [[ $1 == data-* || $1 == both-* ]] && block=$unit
        hole=$block
        make_pattern "$work/pattern-$block" "$block" $(($(stat -f -c '%b * %S' "$disk") / block / 2))
        fill_with_pattern "$disk" "$work/pattern-$block"
        dug=0 refilled=0
        ;;
    btrfs)
        local reserve=$(($2 * 50 * 1024 * 1024 / 1000 + 24 * 1024 * 1024))
        mkdir "$disk/.reserve" &&
            head -c "$reserve" /dev/zero | tr '\0' 'r' |
            split -b "$reserve_file" -a 5 - "$disk/.reserve/r" || return 1
        tr '\0' 'f' </dev/zero 2>/dev/null | dd of="$disk/.filler" bs=1M status=none 2>/dev/null
        sync -f "$disk"
        mapfile -t reserves < <(find "$disk/.reserve" -type f | sort)
        removed=0 hole=$reserve_file
        ;;
    esac
}

# Sets the disk's free space to free bytes: exactly on XFS and ext4; on btrfs the least count of
# reserve files removed that gives at least that much.
free_to() { # kind free
    local size
    case $1 in
    data-xfswhole) whole_to "$disk" "$2" ;;
    xfs | window | bigalloc | data-* | both-*) dig_to "$disk" "$hole" "$2" ;;
    sparse)
        # The filler grown or cut by the difference, in pages the disk takes at once.
        size=$(($(stat -c %s "$disk/.filler") + $(free_bytes "$disk") - $2))
        ((size >= 0)) || return 1
        truncate -s "$size" "$disk/.filler" && fallocate -l "$size" "$disk/.filler" 2>/dev/null
        (($(free_bytes "$disk") == $2))
        ;;
    btrfs)
        # Downward (a later start below what a whole set left) the removed reserve files are
        # written again, as few as bring the free space to at most a reserve file above free.
        while ((removed > 0 && $(free_bytes "$disk") > $2 + reserve_file)); do
            removed=$((removed - 1))
            head -c "$reserve_file" /dev/zero | tr '\0' 'r' >"${reserves[removed]}" || return 1
        done
        while (($(free_bytes "$disk") < $2)); do
            ((removed < ${#reserves[@]})) || return 1
            rm -f "${reserves[removed]}"
            removed=$((removed + 1))
        done
        ;;
    esac
}

# The largest need a refusal tells, in bytes (0 when it tells none).
max_need() { # told
    local line n most=0
    while read -r line; do
        [[ $line =~ $need_told ]] || continue
        n=$((BASH_REMATCH[1] * 1024))
        ((n > most)) && most=$n
    done < <(grep -oE -- "$need_told" <<<"$1")
    echo "$most"
}

# The sample clinic of a size, its disk of the kind made and mounted, and the earlier set handed
# over there; 1 (told) when any of it cannot be done.
first_set() { # kind patients label
    clinic_of "$2" || {
        fail "$3: cannot make the sample clinic"
        return 1
    }
    if ! make_disk "$1" "$2"; then
        skip "$3 (no such disk can be made and mounted here)"
        return 1
    fi
    run_once "$3, the earlier set" "$clinic" "$home" "$input"
    [[ $outcome == handed ]] || {
        fail "$3: the earlier set was not handed over: $told $(tail -n 2 <<<"$run_log")"
        return 1
    }
}

row() { printf '%-8s %8s %6s %10s %11s %9s %21s %21s %21s  %s' "$@"; }
table=("$(row kind patients unit "asked (KB)" "steps r/b/w" "free (KB)" \
    "reserved in/data (KB)" "written in/data (KB)" "data height/peak (KB)" result)")
# For the claim database's row of the table: its height on a disk that writes a page where it
# stands (the file and its journal at their largest) and, where EDI_DATA_060 is on btrfs, what the
# pool took at its height while it was made (sysfs; elsewhere "-": statfs of a disk other programs
# write to would count their files too), in KB, from the run that handed over the set, which
# prints them with EDI060_STAGE_WATCH=1.
export EDI060_STAGE_WATCH=1
data_height() { # handed-at
    [[ -n $1 ]] || {
        echo -
        return
    }
    local height peak=
    height=$(sed -nE 's/^claim database room: .*the making took ([0-9]+):.*$/\1/p' <<<"$run_log")
    [[ $run_log =~ EDI_DATA_060\ [0-9]+\ bytes\ \(btrfs\) ]] &&
        peak=$(sed -nE 's/^making peak: \+([0-9]+) data.*$/\1/p' <<<"$run_log")
    [[ -n $height ]] && height=$(kb "$height")
    [[ -n $peak ]] && peak=$(kb "$peak")
    echo "${height:--}/${peak:--}"
}
# One sweep: the kind, the clinic size.
sweep() { # kind patients
    local kind=$1 patients=$2 label="$1, $2 patients" failed_before=$failures
    local earlier found asked needs_sum taken_before step free refused=0 broken=0
    local handed_at='' reserved=- written=- n line in_a_row=0
    first_set "$kind" "$patients" "$label" || return
    earlier=$(written_input "$input")
    fill_disk "$kind" "$patients" || {
        fail "$label: cannot fill the disk"
        return
    }
    # First a quarter of the room the earlier set takes: refused by the check, which tells each
    # need and what it found; the sweep then starts from the room asked and what the run took
    # before the check looked. Before that is known, a disk that refuses the hidden folder or a
    # lock file before the check looks gets two units more a try (a 64 KiB cluster a name on
    # bigalloc), and a run that the check lets through is a step of the sweep from there.
    local target=$((earlier / 4)) tries=0
    [[ $kind == btrfs ]] || target=$(($(free_bytes "$disk") + target / hole * hole))
    asked='' step=0
    while ((step < max_steps)); do
        free_to "$kind" "$target" || {
            fail "$label: cannot set the free space to $(kb "$target") KB"
            break
        }
        free=$(free_bytes "$disk")
        run_once "$label, step $((step + 1)), $(kb "$free") KB free" "$clinic" "$home" "$input"
        if [[ -z $asked && $outcome == refused && $told =~ $need_told ]]; then
            asked=0 needs_sum=0 found=
            while read -r line; do
                [[ $line =~ $need_told ]] || continue
                n=$((BASH_REMATCH[1] * 1024))
                needs_sum=$((needs_sum + n))
                ((n > asked)) && asked=$n
                [[ -n $found ]] || found=$((BASH_REMATCH[2] * 1024))
            done < <(grep -oE -- "$need_told" <<<"$told")
            taken_before=$((free - found))
            ((taken_before >= 0)) || taken_before=0
            [[ $kind == btrfs ]] &&
                unit=$(((needs_sum / 32 + reserve_file - 1) / reserve_file * reserve_file))
            # In whole units of the disk where the free space is set exactly.
            target=$(((asked + taken_before + hole - 1) / hole * hole))
            continue
        fi
        if [[ -z $asked && $outcome == refused ]]; then
            ((++tries < 8)) || {
                fail "$label: refused before the check looked with up to $(kb "$free") KB free: $told"
                break
            }
            target=$((free + 2 * hole))
            continue
        fi
        # A step of the sweep.
        [[ -n $asked ]] || asked=- unit=${unit:-$hole}
        step=$((step + 1))
        case $outcome in
        refused)
            refused=$((refused + 1)) in_a_row=0
            echo "  $label, step $step: $(kb "$free") KB free: refused before recording: $(grep -oE -- "[^:]+${need_told}[^:]*" <<<"$told" | head -n 1)"
            # A run that now asks for far more than the sweep has reached (the needs of two
            # folders on one pool summed) moves the sweep up to that room.
            n=$(max_need "$told")
            if ((n > free + 4 * unit)); then
                target=$(((n + hole - 1) / hole * hole)) asked=$n
                echo "  $label: the room asked is now $(kb "$n") KB; the sweep goes on from there"
                continue
            fi
            ;;
        broken)
            # Told by run_once with the step and the run's last lines.
            broken=$((broken + 1)) in_a_row=$((in_a_row + 1))
            if ((in_a_row == 4)); then
                fail "$label: four runs in a row recorded without a set; the sweep stops at step $step"
                break
            fi
            ;;
        handed)
            echo "  $label, step $step: $(kb "$free") KB free: a whole set"
            handed_at=$free
            break
            ;;
        esac
        target=$((free + unit))
    done
    if [[ -n $handed_at ]]; then
        if [[ $run_log =~ room\ reserved:\ input\ folder\ ([0-9]+)\ bytes\ \([^\)]*\),\ EDI_DATA_060\ ([0-9]+)\ bytes ]]; then
            reserved="$(kb "${BASH_REMATCH[1]}")/$(kb "${BASH_REMATCH[2]}")"
        fi
        written="$(kb "$(written_input "$input")")/$(kb "$(written_data "$home")")"
    elif ((step == max_steps)); then
        fail "$label: no whole set within $max_steps steps of $unit bytes from the room asked (${asked} bytes and what the run takes before it looks)"
    fi
    local result=ok
    ((failures == failed_before)) || result=FAILED
    table+=("$(row "$kind" "$patients" "$unit" \
        "$([[ $asked == [0-9]* ]] && kb "$asked" || echo -)" "$refused/$broken/$([[ -n $handed_at ]] && echo 1 || echo 0)" \
        "${handed_at:+$(kb "$handed_at")}" "$reserved" "$written" "$(data_height "$handed_at")" \
        "$result")")
    rm -f "$disk/.filler"
}

# Every name below a folder, hidden ones too, with each file's size (a folder's own size is the
# disk's business): what a refusal must leave as the run found it.
listing() { # folder
    [[ -d $1 ]] || return 0
    (cd "$1" && find . -mindepth 1 \( -type f -printf '%p %s\n' \) -o \( ! -type f -printf '%p %y\n' \) |
        LC_ALL=C sort)
}

# The refusals' figures: from each starting amount of free space (KB) the run is either handed a
# whole set at once or refused before recording, naming the room it needs (N KB) and the room it
# found (M KB) in one sentence for the disk of both folders or of the input folder; the disk then
# gets exactly N - M more free (in its units: a block on XFS, the fewest 64 KiB reserve files on
# btrfs), and the next run must hand over a whole set. The input folder and EDI_DATA_060, listed
# (every name, each file's size), must be after every refusal what they were before it. A run that
# is refused again is told with its figures, and the disk is given that run's N - M too (at most
# four runs a start), so that the row shows how far the figures fall short. On the ext4 disks of
# blocks and clusters (data-*, both-*) every start is below the room asked, so its first run must
# be refused, and the M it tells must be what the disk has once the refusal is over (in KB,
# rounded down): the room a technician finds there.
figure_rows=()
figures() { # kind patients start-KB...
    local kind=$1 patients=$2 label="$1, $2 patients" start round free after target n m
    local input_before data_before line failed_before
    shift 2
    first_set "$kind" "$patients" "$label" || return
    fill_disk "$kind" "$patients" || {
        fail "$label: cannot fill the disk"
        return
    }
    local first=1
    for start in "$@"; do
        failed_before=$failures
        # On the ext4 disks each start has a filler of its own, dug from full: digging down to a
        # lower start (writing dug holes again) cannot be done exactly on clusters, where a hole
        # written again may free a cluster of the filler's map.
        if [[ -z $first && ($kind == data-* || $kind == both-*) ]]; then
            rm -f "$disk/.filler"
            fill_disk "$kind" "$patients" || {
                fail "$label, from $start KB: cannot fill the disk"
                break
            }
        fi
        first=
        target=$((start * 1024))
        [[ $kind == btrfs ]] || target=$(((target + hole - 1) / hole * hole))
        local told_rows=() result=
        for round in 1 2 3 4; do
            # A start the digging cannot hit exactly (on clusters a dug hole may cost the filler a
            # cluster of its map) is moved up a unit at a time; N - M is always set exactly.
            local moved=0
            until free_to "$kind" "$target"; do
                ((round == 1 && ++moved < 4)) && [[ $kind != btrfs ]] || break
                target=$((target + hole))
            done
            (($(free_bytes "$disk") == target)) || [[ $kind == btrfs ]] || {
                fail "$label, from $start KB: cannot set the free space to $(kb "$target") KB"
                break
            }
            free=$(free_bytes "$disk")
            input_before=$(listing "$input")
            data_before=$(listing "$home/EDI_DATA_060")
            run_once "$label, from $start KB, run $round, $(kb "$free") KB free" \
                "$clinic" "$home" "$input"
            if [[ $outcome == handed ]]; then
                result="a whole set at run $round"
                if ((round == 1)) && [[ $kind == data-* || $kind == both-* ]]; then
                    fail "$label, from $start KB: handed over at once where the start is below the room asked"
                fi
                # The claim database the set made is removed, so that the next start is set from
                # the same disk.
                rm -f "$(find "$home/EDI_DATA_060/" -maxdepth 1 -name '[0-9]*.MDB' -printf '%T@ %p\n' |
                    sort -n | tail -n 1 | cut -d' ' -f2-)"
                break
            fi
            [[ $outcome == broken ]] && {
                result="recorded without a set at run $round"
                break
            }
            after=$(free_bytes "$disk")
            [[ $(listing "$input") == "$input_before" ]] ||
                fail "$label, from $start KB, run $round: the input folder changed: $(diff <(echo "$input_before") <(listing "$input") | tr '\n' ' ')"
            [[ $(listing "$home/EDI_DATA_060") == "$data_before" ]] ||
                fail "$label, from $start KB, run $round: EDI_DATA_060 changed: $(diff <(echo "$data_before") <(listing "$home/EDI_DATA_060") | tr '\n' ' ')"
            n=0 m=0 line=$(grep -oE -- "$need_told" <<<"$told")
            if (($(grep -c . <<<"$line") != 1)) || [[ ! $line =~ $need_told ]]; then
                fail "$label, from $start KB, run $round: refused without one figure of room: ${told:-$(tail -n 2 <<<"$run_log")}"
                result="refused without a figure"
                break
            fi
            n=${BASH_REMATCH[1]} m=${BASH_REMATCH[2]}
            told_rows+=("$n/$m")
            # With the input folder on the disk too, what the run made there before it counted is
            # read as what the disk lost since the run began, which holds the build's change of
            # the temporary claim database: M may fall short of what the disk has, never above.
            if { [[ $kind == data-* ]] && ((m != after / 1024)); } ||
                { [[ $kind == both-* ]] && ((m > after / 1024)); }; then
                fail "$label, from $start KB, run $round: told $m KB left where the disk has $((after / 1024)) KB after the refusal"
            fi
            echo "  $label, from $start KB, run $round: $(kb "$free") KB free ($(kb "$after") KB after): needs $n KB, $m KB left"
            ((round == 1)) || fail "$label, from $start KB: refused again after $((round - 1)) time(s) N - M freed: $n KB needed, $m KB left"
            # Exactly N - M more, in the disk's units.
            target=$((after + (n - m) * 1024))
            [[ $kind == btrfs ]] || target=$(((target + hole - 1) / hole * hole))
        done
        [[ -n $result ]] || {
            fail "$label, from $start KB: no whole set in four runs"
            result="no whole set"
        }
        local ok=ok
        ((failures == failed_before)) || ok=FAILED
        figure_rows+=("$(printf '%-8s %8s %9s  %-28s %-26s %s' "$kind" "$patients" "$start" \
            "${told_rows[*]:--}" "$result" "$ok")")
    done
    rm -f "$disk/.filler"
}

# The tool a kind of disk is made with, or the script is skipped.
needs_tool() { # tool package
    command -v "$1" >/dev/null && return 0
    echo "skipped: $1 ($2) is missing"
    exit 77
}

# One part a kind and clinic size, so that each entry stays short.
if part xfs_500; then
    needs_tool mkfs.xfs xfsprogs
    sweep xfs 500
fi
if part xfs_2000; then
    needs_tool mkfs.xfs xfsprogs
    sweep xfs 2000
fi
if part bigalloc_40; then
    needs_tool mkfs.ext4 e2fsprogs
    sweep bigalloc 40
fi
if part bigalloc_500; then
    needs_tool mkfs.ext4 e2fsprogs
    sweep bigalloc 500
fi
if part btrfs_500; then
    needs_tool mkfs.btrfs btrfs-progs
    sweep btrfs 500
fi
if part btrfs_2000; then
    needs_tool mkfs.btrfs btrfs-progs
    sweep btrfs 2000
fi
# The refusals' figures, from several starting amounts of free space (KB).
if part figures_btrfs_500; then
    needs_tool mkfs.btrfs btrfs-progs
    figures btrfs 500 6000 11356
fi
if part figures_btrfs_2000; then
    needs_tool mkfs.btrfs btrfs-progs
    figures btrfs 2000 11356
fi
if part figures_xfs_200; then
    needs_tool mkfs.xfs xfsprogs
    figures xfs 200 400 1356 1436
fi
if part figures_xfs_500; then
    needs_tool mkfs.xfs xfsprogs
    figures xfs 500 1600 3100
fi
# The claim database's figures on ext4 of each geometry (b1k, b4k, c16k, c64k), EDI_DATA_060 alone
# on the disk (data) or with the input folder (both), from starting amounts below the room asked
# (KB).
ext4_figures() { # place patients start-KB...
    local geometry
    for geometry in b1k b4k c16k c64k; do
        figures "$1-$geometry" "${@:2}"
    done
}
if part figures_data_200; then
    needs_tool mkfs.ext4 e2fsprogs
    ext4_figures data 200 800 2400 3200
fi
# EDI_DATA_060 alone on XFS, its free space in one-block holes and in one piece: the temporary
# claim database the claim work holds open keeps blocks past its end there, and XFS holds back
# room to make each file.
if part figures_data_xfs_200; then
    needs_tool mkfs.xfs xfsprogs
    figures data-xfs 200 800 2400 3200
    figures data-xfswhole 200 800 2400 3200
fi
if [[ -n ${STAGE_BY_HAND:-} ]] && part figures_data_xfs_2000; then
    needs_tool mkfs.xfs xfsprogs
    figures data-xfs 2000 8000 24000
    figures data-xfswhole 2000 8000 24000
fi
# 2,000 patients by hand (a part of 20 claim builds of that size): STAGE_BY_HAND=1
# STAGE_PARTS=figures_data_2000 (or figures_both_2000).
if [[ -n ${STAGE_BY_HAND:-} ]] && part figures_data_2000; then
    needs_tool mkfs.ext4 e2fsprogs
    ext4_figures data 2000 8000 24000
fi
if part figures_both_200; then
    needs_tool mkfs.ext4 e2fsprogs
    ext4_figures both 200 1200 3600 4200
fi
if [[ -n ${STAGE_BY_HAND:-} ]] && part figures_both_2000; then
    needs_tool mkfs.ext4 e2fsprogs
    ext4_figures both 2000 12000 36000
fi
# The stand-in of a share that grants fallocate sparsely, both folders on it, filled to the brim
# after each check, from several starting amounts of free space (KB).
if part sparse_200; then
    figures sparse 200 1000 4000 5000
fi
# The XFS disk of holes with the set as the window writes it, MEDLOG.ENC too (last: its runs go
# through edi060-stage --medlog from here on).
if part figures_window_200; then
    needs_tool mkfs.xfs xfsprogs
    figures window 200 600 1000 1436
fi

((${#table[@]} > 1)) && printf '%s\n' "${table[@]}"
if ((${#figure_rows[@]})); then
    printf '%-8s %8s %9s  %-28s %-26s %s\n' kind patients "from (KB)" "refused: N/M (KB)" outcome result
    printf '%s\n' "${figure_rows[@]}"
fi
((failures == 0))
