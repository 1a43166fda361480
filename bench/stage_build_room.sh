#!/usr/bin/env bash
# The claim build on an EDI_DATA_060 too full for the temporary claim database, through
# edi060-stage (the build alone, no claim files):
#
#   bash bench/stage_build_room.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample (March 2005 of sample clinics of
# 40 and 500 patients). Each part is one disk, a loop-mounted ext4 image holding the component
# folder: ext4_4k (4 KiB blocks), bigalloc_16k and bigalloc_64k (4 KiB blocks in clusters of 16
# and 64 KiB: statfs tells the blocks, a file takes whole clusters). On each, the 40-patient month
# is built first (its EDITEMP.MDB is the old one the next build replaces); the disk is then
# filled, its free space left in holes of one unit, two units more than the filler leaves, and
# the 500-patient
# month is built:
#   - refused, naming the room the temporary claim database needs (N KB) against what the disk
#     has without it (M KB, the old EDITEMP.MDB's room counted), and who looks at the disk;
#   - EDI_DATA_060, listed (every name, each file's size), is what it was but the old EDITEMP.MDB:
#     no journal, no part file, nothing of the refused build;
#   - the disk has M KB free then (and the unit of the run's lock file, which goes with the run);
# then the disk gets exactly N - M KB more free (in its units) and the same build must be whole.
# It prints per disk N, M, what the whole build's EDITEMP.MDB took (st_blocks) and the room told
# beyond it.
# The parts xfs_holes_200, xfs_whole_200 and ext4_entries_200 check the figures from several
# starting amounts on XFS and on ext4 of few entries, the clerk's corrections after the build and
# the claim files after them (see build_figures below); they print N/M of each refusal.
# One part alone: STAGE_PARTS=ext4_4k (a pattern: 'bigalloc_.*' for both cluster sizes).
# Exit 0 when every check held, 1 when one failed, 77 when it cannot run here (sqlite3, root for
# the loop mounts, fallocate, mkfs.ext4; mkfs.xfs for the xfs_ parts).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

((EUID == 0)) || {
    echo "skipped: the disk images are mounted through loop devices (root only)"
    exit 77
}
command -v fallocate >/dev/null && command -v mkfs.ext4 >/dev/null || {
    echo "skipped: fallocate or mkfs.ext4 is missing"
    exit 77
}

year=2005
month=3
need_told='임시 청구 데이터베이스에 약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만 남아 있습니다'

kb() { echo $((($1 + 1023) / 1024)); }

# Every name in EDI_DATA_060, hidden ones too, with each file's size.
listing() { # folder
    (cd "$1" && find . -mindepth 1 \( -type f -printf '%p %s\n' \) -o \( ! -type f -printf '%p %y\n' \) |
        LC_ALL=C sort)
}

# One build of a clinic's month into home; its exit status in rc, its output in run_log.
build() { # clinic home
    run_log=$("$stage" --clinic "$1" --home "$2" --year "$year" --month "$month" 2>&1)
    rc=$?
}

"$sample" --out "$work/clinic40" --patients 40 --seed 11 --maininit "$work/home" >/dev/null &&
    "$sample" --out "$work/clinic500" --patients 500 --seed 11 >/dev/null || {
    fail "cannot make the sample clinics"
    exit 1
}

table=("$(printf '%-14s %6s %8s %8s %12s %12s  %s' disk unit "N (KB)" "M (KB)" "taken (KB)" \
    "beyond (KB)" result)")

# One disk: mkfs.ext4 options, the unit it gives files, its size in MB.
room_of_build() { # label unit size-mb mkfs-options...
    local label=$1 unit=$2 size_mb=$3 failed_before=$failures
    shift 3
    local image=$work/$label.img disk=$work/$label
    local home=$disk/home data before after n=- m=- taken=- beyond=- free line
    truncate -s "${size_mb}M" "$image" &&
        mkfs.ext4 -q -F -b 4096 -m 0 "$@" "$image" >/dev/null 2>&1 &&
        mount_with "$disk" mount -o loop "$image" "$disk" || {
        skip "$label (no such disk can be made and mounted here)"
        return
    }
    cp -a "$work/home" "$home"
    data=$home/EDI_DATA_060
    build "$work/clinic40" "$home"
    ((rc == 0)) && [[ -f $data/EDITEMP.MDB ]] || {
        fail "$label: the 40-patient build failed: $(tail -n 2 <<<"$run_log")"
        return
    }
    make_pattern "$work/pattern-$unit" "$unit" $(($(stat -f -c '%b * %S' "$disk") / unit / 2))
    fill_with_pattern "$disk" "$work/pattern-$unit"
    dug=0 refilled=0
    # What the filled disk keeps free (blocks a filler cannot take) and two units more.
    dig_to "$disk" "$unit" $(((($(free_bytes "$disk") + unit - 1) / unit + 2) * unit)) || {
        fail "$label: cannot set the free space to two units more than the filled disk's"
        return
    }
    before=$(listing "$data")
    build "$work/clinic500" "$home"
    after=$(listing "$data")
    free=$(free_bytes "$disk")
    line=$(grep -E -- 'step .* failed' <<<"$run_log")
    if ((rc != 1)) || [[ ! $line =~ $need_told ]]; then
        fail "$label: not refused with the room it needs (exit $rc): $(tail -n 2 <<<"$run_log")"
    else
        n=${BASH_REMATCH[1]} m=${BASH_REMATCH[2]}
        [[ $line == *'병원 전산 담당자가 이 폴더가 있는 디스크의 빈 공간을 확인하십시오.'* ]] ||
            fail "$label: the refusal does not say who looks at the disk: $line"
        [[ $line == *"$data"* ]] || fail "$label: the refusal does not name $data: $line"
        ((n > m)) || fail "$label: told $n KB needed beside $m KB left"
        # Nothing of the refused build; the old database it replaced is gone with it.
        [[ $after == "$(grep -v '^\./EDITEMP\.MDB ' <<<"$before")" ]] ||
            fail "$label: EDI_DATA_060 after the refusal: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
        # The run's lock file, which the next run makes again, goes with edi060-stage: the disk
        # then has up to its unit more than the run had beside it.
        ((free / 1024 >= m && free / 1024 <= m + unit / 1024)) ||
            fail "$label: told $m KB left, the disk has $(kb "$free") KB after the run"
        # Exactly N - M more, in the disk's units.
        dig_to "$disk" "$unit" $(((free + (n - m) * 1024 + unit - 1) / unit * unit)) || {
            fail "$label: cannot free N - M"
            return
        }
        build "$work/clinic500" "$home"
        if ((rc != 0)) || [[ ! -f $data/EDITEMP.MDB ]]; then
            fail "$label: not whole with N - M = $((n - m)) KB freed: $(tail -n 2 <<<"$run_log")"
        else
            sync -f "$data"
            taken=$(($(stat -c '%b' "$data/EDITEMP.MDB") * 512 / 1024))
            beyond=$((n - taken))
            ((beyond >= 0)) || fail "$label: told $n KB, the build took $taken KB"
        fi
    fi
    local result=ok
    ((failures == failed_before)) || result=FAILED
    table+=("$(printf '%-14s %6s %8s %8s %12s %12s  %s' "$label" "$unit" "$n" "$m" "$taken" \
        "$beyond" "$result")")
    rm -f "$disk/.filler"
}

# The room's figures from several starting amounts of free space on disks where the free space
# left is not all the build can take: XFS (4 KiB blocks, default mount), which holds back room to
# make a file and keeps blocks given past the end of a file that is appended to while it is open,
# its free space in holes of one block (holes) or in one piece beside a filler (whole); and ext4
# of few entries (entries: 4 KiB blocks, 64 entries), its free space in one piece and its free
# entries set too, so that the disk is short of both. For each start (KB; entries: that and one
# free entry) the 40-patient month is built with room to spare (the old EDITEMP.MDB the next build
# replaces), the free space is set, and the month of the part's clinic size is built:
#   - refused once, naming every shortage (bytes; and entries on the disk of few entries), each
#     with N needed and M left, who looks at the disk, nothing of the build left in EDI_DATA_060;
#     M is what the disk has after the run (the lock file, which goes with the run, aside);
#   - exactly N - M more freed (and N - M entries), the same build is whole and the clerk's
#     corrections after it (edi060-stage --correct: the claim sheet's note saved, a statement's
#     remark corrected, each journalled on that disk) are written.
# Then the claim files from the last start's disk (the input folder elsewhere): refused once naming
# every shortage of EDI_DATA_060's disk with its figures, exactly N - M freed (and entries), a
# whole set with its history row.
need_entries='임시 청구 데이터베이스에 파일과 폴더 ([0-9]+)개를 만들어야 하지만 ([0-9]+)개만'
claim_bytes='청구 데이터베이스에 약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만'
claim_entries='청구 데이터베이스에 파일과 폴더 ([0-9]+)개를 만들어야 하지만 ([0-9]+)개만'

free_entries() { # folder
    sync -f "$1"
    stat -f -c '%d' "$1"
}

# Sets the free entries of folder's disk to count with empty files .entry-N beside the filler.
entries_to() { # folder count
    local now i
    for i in $(seq 1 100000); do
        now=$(free_entries "$1")
        ((now == $2)) && return 0
        if ((now > $2)); then
            : >"$1/.entry-$i" || return 1
        else
            local made
            made=$(find "$1" -maxdepth 1 -name '.entry-*' | head -n $(($2 - now)))
            [[ -n $made ]] || return 1
            # shellcheck disable=SC2086 # the names are the script's own, without blanks
            rm -f $made
        fi
    done
    return 1
}

figure_table=()
make_kind_disk() { # kind image disk size-mb
    case $1 in
    xfs_holes | xfs_whole)
        truncate -s "${4}M" "$2" &&
            TEST_DIR=$work TEST_DEV=$2 QA_CHECK_FS=xfs mkfs.xfs -q -f -b size=4096 "$2" \
                >/dev/null 2>&1 &&
            mount_with "$3" mount -o loop "$2" "$3"
        ;;
    ext4_entries)
        truncate -s "${4}M" "$2" &&
            mkfs.ext4 -q -F -b 4096 -m 0 -N 64 "$2" >/dev/null 2>&1 &&
            mount_with "$3" mount -o loop "$2" "$3"
        ;;
    esac
}

# Sets the disk's free space (and, on the disk of few entries, its free entries) for a start.
set_start() { # kind disk bytes entries
    rm -f "$2"/.entry-* "$2/.filler"
    case $1 in
    xfs_holes)
        make_pattern "$work/pattern-4096" 4096 $(($(stat -f -c '%b * %S' "$2") / 4096 / 2))
        fill_with_pattern "$2" "$work/pattern-4096"
        dug=0 refilled=0
        dig_to "$2" 4096 "$3"
        ;;
    xfs_whole) whole_to "$2" "$3" ;;
    ext4_entries)
        whole_to "$2" "$3" && entries_to "$2" "$4"
        ;;
    esac
}

# Frees exactly bytes more (and entries more) on the disk as the kind leaves its free space.
free_more() { # kind disk bytes entries
    local target=$(($(free_bytes "$2") + $3))
    case $1 in
    xfs_holes) dig_to "$2" 4096 "$target" ;;
    *) whole_to "$2" "$target" ;;
    esac || return 1
    ((${4:-0} > 0)) || return 0
    entries_to "$2" $(($(free_entries "$2") + $4))
}

# N and M of a sentence told (bytes_n bytes_m for pattern in line), or 1 when it is not told.
told_figures() { # pattern line
    [[ $2 =~ $1 ]] || return 1
    fig_n=${BASH_REMATCH[1]} fig_m=${BASH_REMATCH[2]}
}

build_figures() { # kind patients start-KB...
    local kind=$1 patients=$2 failed_before=$failures
    shift 2
    local label="${kind}_$patients" image=$work/$kind-$patients.img disk=$work/$kind-$patients
    local home data start entries line n m en em after entries_after corrected
    ((${#figure_table[@]})) || figure_table=("$(printf '%-18s %8s %9s %12s %12s  %-20s %s' disk \
        patients "from (KB)" "N/M (KB)" "N/M entries" "then" result)")
    make_kind_disk "$kind" "$image" "$disk" $((48 + patients * 40 / 1000)) || {
        skip "$label (no such disk can be made and mounted here)"
        return
    }
    home=$disk/home
    data=$home/EDI_DATA_060
    [[ -d $work/clinic$patients ]] ||
        "$sample" --out "$work/clinic$patients" --patients "$patients" --seed 11 >/dev/null || {
        fail "$label: cannot make the sample clinic"
        return
    }
    cp -a "$work/home" "$home"
    # The component folder as the window leaves it once opened: the template and the dictionary
    # made (here by a claim-file run of the 40-patient month, its claim database kept).
    mkdir -p "$work/input-$label-40"
    "$stage" --clinic "$work/clinic40" --home "$home" --year "$year" --month "$month" \
        --files "$work/input-$label-40" >/dev/null 2>&1 || {
        fail "$label: the 40-patient claim files could not be made on the empty disk"
        return
    }
    for start in "$@"; do
        local row_before=$failures
        n=- m=- en=0 em=0 corrected=-
        rm -f "$disk"/.entry-* "$disk/.filler"
        build "$work/clinic40" "$home"
        ((rc == 0)) || {
            fail "$label, from $start KB: the 40-patient build failed: $(tail -n 2 <<<"$run_log")"
            break
        }
        entries=
        [[ $kind == ext4_entries ]] && entries=1
        set_start "$kind" "$disk" $((start * 1024)) "$entries" || {
            fail "$label: cannot set the free space to $start KB"
            break
        }
        before=$(listing "$data")
        build "$work/clinic$patients" "$home"
        after=$(free_bytes "$disk")
        entries_after=$(free_entries "$disk")
        # The failed step's line and the lines after it: a second shortage is on a line of its own.
        line=$(sed -n '/step .* failed/,$p' <<<"$run_log")
        if ((rc != 1)) || ! told_figures "$need_told" "$line"; then
            fail "$label, from $start KB: not refused with the room it needs (exit $rc): $(tail -n 2 <<<"$run_log")"
            continue
        fi
        n=$fig_n m=$fig_m
        ((n > m)) || fail "$label, from $start KB: told $n KB needed beside $m KB left"
        ((after / 1024 >= m && after / 1024 <= m + 4)) ||
            fail "$label, from $start KB: told $m KB left, the disk has $(kb "$after") KB after the run"
        [[ $line == *'병원 전산 담당자가 이 폴더가 있는 디스크의 빈 공간을 확인하십시오.'* ]] ||
            fail "$label, from $start KB: the refusal does not say who looks at the disk: $line"
        [[ $line != *'네트워크'* ]] || fail "$label, from $start KB: told as a network's fault: $line"
        if [[ $kind == ext4_entries ]]; then
            if told_figures "$need_entries" "$line"; then
                en=$fig_n em=$fig_m
                ((en > em)) || fail "$label, from $start KB: told $en entries needed beside $em"
                # The lock file's entry goes with the run.
                ((entries_after == em || entries_after == em + 1)) ||
                    fail "$label, from $start KB: told $em entries left, the disk has $entries_after"
            else
                fail "$label, from $start KB: the entries are not told beside the bytes: $line"
            fi
        fi
        [[ $(listing "$data") == "$(grep -v '^\./EDITEMP\.MDB ' <<<"$before")" ]] ||
            fail "$label, from $start KB: EDI_DATA_060 after the refusal: $(diff <(echo "$before") <(listing "$data") | tr '\n' ' ')"
        free_more "$kind" "$disk" $(((n - m) * 1024)) $((en - em)) || {
            fail "$label, from $start KB: cannot free N - M"
            continue
        }
        run_log=$("$stage" --clinic "$work/clinic$patients" --home "$home" --year "$year" \
            --month "$month" --correct 2>&1)
        rc=$?
        if ((rc != 0)); then
            fail "$label, from $start KB: not whole with N - M freed: $(grep -E -- 'step .* failed' <<<"$run_log" || tail -n 2 <<<"$run_log")"
        else
            corrected=ok
        fi
        local ok=ok
        ((failures == row_before)) || ok=FAILED
        figure_table+=("$(printf '%-18s %8s %9s %12s %12s  %-20s %s' "$label" "$patients" "$start" \
            "$n/$m" "$([[ $kind == ext4_entries ]] && echo "$en/$em" || echo -)" \
            "$([[ $corrected == ok ]] && echo "whole, corrected" || echo -)" "$ok")")
    done
    # The claim files from the last start's disk: EDI_DATA_060's shortage told once, then a set.
    local input=$work/input-$label
    mkdir -p "$input"
    local round told_line result=
    for round in 1 2; do
        run_log=$("$stage" --clinic "$work/clinic$patients" --home "$home" --year "$year" \
            --month "$month" --correct --files "$input" 2>&1)
        rc=$?
        if ((rc == 0)); then
            result="a whole set at run $round"
            [[ -f $input/K020.4 ]] || fail "$label: the claim files: no set after a whole run"
            break
        fi
        told_line=$(sed -n '/step CheckHandOver failed/,$p' <<<"$run_log")
        if ((round == 2)) || [[ -z $told_line ]]; then
            fail "$label: the claim files, run $round: $(grep -E -- 'step .* failed' <<<"$run_log" || tail -n 2 <<<"$run_log")"
            result="failed at run $round"
            break
        fi
        local bn=0 bm=0 cn=0 cm=0
        told_figures "$claim_bytes" "$told_line" && bn=$fig_n bm=$fig_m
        told_figures "$claim_entries" "$told_line" && cn=$fig_n cm=$fig_m
        ((bn > bm || cn > cm)) || {
            fail "$label: the claim files refused without figures: $told_line"
            break
        }
        if [[ $kind == ext4_entries ]] && ((cn <= cm)); then
            fail "$label: the claim files refused without the entries beside the bytes: $told_line"
        fi
        echo "  $label, claim files: needs $bn KB and $cn entries, $bm KB and $cm entries left"
        free_more "$kind" "$disk" $(((bn - bm) * 1024)) $((cn - cm)) || {
            fail "$label: cannot free the claim files' N - M"
            break
        }
    done
    local ok=ok
    ((failures == failed_before)) || ok=FAILED
    figure_table+=("$(printf '%-18s %8s %9s %12s %12s  %-20s %s' "$label" "$patients" "claim" \
        "${bn:-0}/${bm:-0}" "${cn:-0}/${cm:-0}" "${result:--}" "$ok")")
    rm -f "$disk"/.entry-* "$disk/.filler"
}

if part ext4_4k; then
    room_of_build ext4_4k 4096 48
fi
if part bigalloc_16k; then
    room_of_build bigalloc_16k 16384 64 -O bigalloc -C 16384
fi
if part bigalloc_64k; then
    room_of_build bigalloc_64k 65536 96 -O bigalloc -C 65536
fi

needs_xfs() {
    command -v mkfs.xfs >/dev/null && return 0
    echo "skipped: mkfs.xfs (xfsprogs) is missing"
    exit 77
}
if part xfs_holes_200; then
    needs_xfs
    build_figures xfs_holes 200 300 800 1200
fi
if part xfs_whole_200; then
    needs_xfs
    build_figures xfs_whole 200 300 800 1200
fi
if part ext4_entries_200; then
    build_figures ext4_entries 200 300 1200
fi
# 2,000 patients by hand: STAGE_BY_HAND=1 STAGE_PARTS=xfs_holes_2000 (or xfs_whole_2000).
if [[ -n ${STAGE_BY_HAND:-} ]] && part xfs_holes_2000; then
    needs_xfs
    build_figures xfs_holes 2000 3000 9000
fi
if [[ -n ${STAGE_BY_HAND:-} ]] && part xfs_whole_2000; then
    needs_xfs
    build_figures xfs_whole 2000 3000 9000
fi

((${#table[@]} > 1)) && printf '%s\n' "${table[@]}"
((${#figure_table[@]})) && printf '%s\n' "${figure_table[@]}"
((failures == 0))
