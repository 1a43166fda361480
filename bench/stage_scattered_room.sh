#!/usr/bin/env bash
# The claim files handed over on a well-used ext4 disk: its free space lies in holes of one block,
# and there is exactly the room the check before recording asks for, through edi060-stage --files.
#
#   bash bench/stage_scattered_room.sh STAGE SAMPLE [PATIENTS...]
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample; PATIENTS defaults to 2000 (March
# 2005 of a sample clinic of that many patients). For each block size (4 KiB and 1 KiB) the input
# folder stands on an ext4 image of its own, holding an earlier set. The image is filled with a
# filler file of blocks of bytes and blocks of zeros in turn, and the zero blocks are dug out
# (fallocate --dig-holes) as far as needed, so that every free block lies alone between two
# taken ones. Then:
#   - with a few holes free, the run is refused before recording by the check, which tells the
#     room it asks for and the room it found (what the run takes before it looks is the rest);
#   - with one block less than that asked when the check looks, it is refused by the check again;
#   - with exactly the room asked, it hands over a whole set;
#   - with the disk full and the input folder's last block of names full (4 KiB blocks), it is
#     refused before recording as a full disk, told to look at that disk's free space;
# every run either is refused before recording (no history row, no claim database, the earlier set
# as it was) or hands over a whole set with its history row, never a history row without a set.
# It prints, per block size, the room asked, what the set's files take there (st_blocks: their
# data and the blocks that map them), the mapping blocks among those, and asked/written.
# Exit 0 when every check held, 1 when one failed, 77 when it cannot run here (sqlite3, root for
# the loop mounts, mkfs.ext4 from e2fsprogs, fallocate).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

patients_list=("${@:3}")
((${#patients_list[@]})) || patients_list=(2000)
for tool in mkfs.ext4 fallocate; do
    command -v "$tool" >/dev/null || {
        skip "$tool is missing"
        exit 77
    }
done
((EUID == 0)) || {
    skip "the ext4 images are mounted through loop devices (root only)"
    exit 77
}

year=2005
month=3
set_names=(H010 K020.1 K020.2 K020.3 K020.4)
before_recording='step (HandOver::Take|CheckHandOver) failed'

printf '%-9s %-6s %12s %14s %9s %8s  %s\n' patients block "asked (KB)" "written (KB)" "map blks" \
    ratio result
# A row's disk goes before the next row mounts its own, so that the script holds one loop device at
# a time: a machine has few, and the entries of the other scripts that take them run beside it.
disk='' image=''
for patients in "${patients_list[@]}"; do
    clinic=$work/clinic$patients
    "$sample" --out "$clinic" --patients "$patients" --seed 11 --maininit "$work/home$patients" \
        >/dev/null || {
        echo "cannot make the sample clinic of $patients patients"
        exit 1
    }
    for block in 4096 1024; do
        [[ -z $disk ]] || { umount "$disk" 2>/dev/null && rm -f "$image"; }
        label="$patients patients, $block-byte blocks"
        failed_before=$failures
        home=$work/home-$patients-$block
        cp -a "$work/home$patients" "$home"
        image=$work/ext4-$patients-$block.img
        disk=$work/ext4-$patients-$block
        # Room for the earlier set, the filler's blocks of bytes and its holes as large as the set,
        # and the file system's own tables.
        size_mb=$((patients * 40 / 1000 + 24))
        if ! truncate -s "${size_mb}M" "$image" ||
            ! mkfs.ext4 -q -F -b "$block" -m 0 "$image" >/dev/null 2>&1 ||
            ! mount_with "$disk" mount -o loop "$image" "$disk"; then
            skip "$label (no ext4 image can be mounted here)"
            continue
        fi
        input=$disk/GEN_IN
        mkdir "$input"
        run_once "$label, the earlier set" "$clinic" "$home" "$input"
        [[ $outcome == handed ]] || fail "$label: the earlier set was not handed over: $told"

        make_pattern "$work/pattern" "$block" $((size_mb * 1024 * 1024 / block / 2))
        fill_with_pattern "$disk" "$work/pattern"
        dug=0 refilled=0
        base=$(free_bytes "$disk")
        # A few holes: refused by the check, which tells what it asks for and what it found.
        dig_to "$disk" "$block" $((base + 16 * block)) || fail "$label: cannot dig the holes"
        had_before=$(free_bytes "$disk")
        run_once "$label, 16 holes" "$clinic" "$home" "$input"
        if [[ $outcome != refused ||
            ! $told =~ 청구\ 파일에\ 약\ ([0-9]+)\ KB가\ 필요하지만\ ([0-9]+)\ KB만 ]]; then
            fail "$label: sixteen holes left, not refused by the check: $told"
            continue
        fi
        asked=$((BASH_REMATCH[1] * 1024)) found=$((BASH_REMATCH[2] * 1024))
        grep -qF "병원 전산 담당자가 이 폴더가 있는 디스크의 빈 공간을 확인하십시오." <<<"$told" ||
            fail "$label: not told who looks at what: $told"
        taken_before=$((had_before - found))

        # One block short of the room asked when the check looks: refused by the check.
        dig_to "$disk" "$block" $((asked + taken_before - block)) ||
            fail "$label: cannot dig the holes"
        run_once "$label, a block short" "$clinic" "$home" "$input"
        [[ $outcome == refused && $told == *"청구 파일에 약 $((asked / 1024)) KB가 필요하지만 $(((asked - block) / 1024)) KB만"* ]] ||
            fail "$label: a block short of the room asked, not refused by the check: $told"

        # Exactly the room asked: a whole set.
        dig_to "$disk" "$block" $((asked + taken_before)) || fail "$label: cannot dig the holes"
        run_once "$label, the room asked" "$clinic" "$home" "$input"
        [[ $outcome == handed ]] || fail "$label: refused with the room asked: $told"
        # What the set's files take there: their blocks as the disk counts them, the blocks
        # that map them among those.
        written=0 mapping=0
        for f in "${set_names[@]}"; do
            [[ -f $input/$f ]] || continue
            read -r blocks size < <(stat -c '%b %s' "$input/$f")
            written=$((written + blocks * 512))
            mapping=$((mapping + (blocks * 512 - (size + block - 1) / block * block) / block))
        done
        result=ok
        ((failures == failed_before)) || result=FAILED
        ratio=$(awk -v a="$asked" -v w="$written" 'BEGIN { printf "%.3f", w ? a / w : 0 }')
        printf '%-9s %-6s %12s %14s %9s %8s  %s\n' "$patients" "$block" $((asked / 1024)) \
            $((written / 1024)) "$mapping" "$ratio" "$result"
        rm -f "$disk/.filler"

        # The disk full and the input folder's last block of names full too: a new name there
        # needs a block the disk has not got. Refused before recording as a full disk, with the
        # room the run needs and the advice to look at its free space (not the read-only disk's,
        # nor the entries').
        ((block == 4096)) || continue
        label="$patients patients, a full input folder"
        failed_before=$failures
        fill_with_pattern "$disk" "$work/pattern"
        # The folder's names are spread over its blocks by their hash: names are made until three
        # hundred in turn find no room in theirs, so that no block has room for a longer name.
        refused=0 made=0
        for ((i = 0; i < 200000 && refused < 300; i++)); do
            if : 2>/dev/null >"$input/n$i"; then
                refused=0 made=$((made + 1))
            else
                refused=$((refused + 1))
            fi
        done
        run_once "$label" "$clinic" "$home" "$input"
        full="디스크 공간이 부족합니다: 청구 파일에 약 [0-9]+ KB가 필요하지만 [0-9]+ KB만 남아 있습니다: $input \\(No space left on device\\) 병원 전산 담당자가 이 폴더가 있는 디스크의 빈 공간을 확인하십시오\\."
        [[ $outcome == refused && $told =~ $full ]] ||
            fail "$label: not refused as a full disk with its figures and advice: $told"
        rm -f "$disk/.filler" "$input"/n[0-9]*
        ((failures == failed_before)) && echo "ok: $label ($made names made it full)"
    done
done
((failures == 0))
