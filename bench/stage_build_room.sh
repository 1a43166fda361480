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
# One part alone: STAGE_PARTS=ext4_4k (a pattern: 'bigalloc_.*' for both cluster sizes).
# Exit 0 when every check held, 1 when one failed, 77 when it cannot run here (sqlite3, root for
# the loop mounts, fallocate, mkfs.ext4).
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

if part ext4_4k; then
    room_of_build ext4_4k 4096 48
fi
if part bigalloc_16k; then
    room_of_build bigalloc_16k 16384 64 -O bigalloc -C 16384
fi
if part bigalloc_64k; then
    room_of_build bigalloc_64k 65536 96 -O bigalloc -C 65536
fi

printf '%s\n' "${table[@]}"
((failures == 0))
