#!/usr/bin/env bash
# What making the claim database takes at its height on EDI_DATA_060's disk, found by trying it:
# for each clinic size the claim-file run (edi060-stage --files --making-room) is made to find
# exactly so much free space there when the claim database is made (the check's reserve given
# back, the rest of the disk taken), and the least room in which the making succeeds is found by
# bisection. Beside it, what the same run asks: the count's bound (EC_DataBaseRoom) and the
# reserve the check had the disk give, and what the disk took at its height with room to spare.
#
#   bash bench/btrfs-data-room.sh [--fs btrfs|ext4] [--layout volume|pool] [--mkfs "OPTIONS"]
#        [--mount "OPTIONS"] [--image MB] [--again N] STAGE SAMPLE [PATIENTS...]
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample (a Release build from 2,000
# patients up: each try is a whole claim build). PATIENTS defaults to 40 200 500: March 2005 of
# the sample clinic of that many patients, seed 1. Root only (loop mounts); 77 where it cannot run.
#   --fs       the kind of EDI_DATA_060's disk: btrfs (the default) or ext4 (made with no blocks
#              kept for root: the run is root here, and would use them);
#   --layout   volume: EDI_DATA_060 on the disk's own volume, the input folder elsewhere; pool:
#              EDI_DATA_060 and the input folder on two subvolumes of one btrfs pool (btrfs only);
#   --mkfs     options of mkfs (e.g. "--mixed" for mixed block groups, "-m single");
#   --mount    options of the mount (e.g. "commit=1", "compress=zstd:1");
#   --image    the size of the disk image in MB (by default 320 and 200 KB a patient);
#   --again N  the least room found tried N more times, and the room a step below it N more
#              times (0): a disk whose answer varies from run to run shows it.
# Each clinic gets a loop image of its own, large enough for the claim databases, the check's
# reserve and the room set aside.
#
# Prints a line per size, from the run with room to spare: the claim database's size ("db bytes")
# and what the disk holds for it once made ("db stays": on btrfs the pages the stamping rewrote
# leave the extents they were copied in held), what the making takes at its height on a disk that
# writes a page where it stands ("elsewhere": the file and its journal at their largest, as
# edi060-stage --room counts them), the bound the check counts (EC_DataBaseRoom) and the reserve
# the disk gave for it; then the least room in which the making succeeded and the largest in which
# it failed (a step of about 0.25 % of the reserve; the claim database's own size is taken as too
# little, so on a compressing disk the least room found is at most a step above it), that room
# over the height elsewhere, over the bound and over the claim database's size, and what the disk
# took at its height above what it held when the making began (data; on btrfs metadata too,
# logical bytes: sysfs's used, reserved, pinned and promised bytes, the promises being worst cases
# given back at the commit) and the metadata that stays. Exits 1 when the making failed in the
# reserve the check had given.
set -euo pipefail

fs=btrfs layout=volume mkfs_options='' mount_options='' again=0 image_mb=
usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 2
}
while [[ $# -gt 0 && $1 == --* ]]; do
    [[ $# -ge 2 ]] || usage
    case $1 in
    --fs) fs=$2 ;;
    --layout) layout=$2 ;;
    --mkfs) mkfs_options=$2 ;;
    --mount) mount_options=$2 ;;
    --again) again=$2 ;;
    --image) image_mb=$2 ;;
    *) usage ;;
    esac
    shift 2
done
[[ $# -ge 2 ]] || usage
[[ $fs == btrfs || $fs == ext4 ]] || usage
[[ $layout == volume || ($layout == pool && $fs == btrfs) ]] || usage
stage_bin=$(realpath "$1")
sample_bin=$(realpath "$2")
shift 2
sizes=("$@")
((${#sizes[@]})) || sizes=(40 200 500)

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh" --work-only
((EUID == 0)) || {
    echo "skipped: the disk images are mounted through loop devices (root only)"
    exit 77
}
command -v "mkfs.$fs" >/dev/null || {
    echo "skipped: mkfs.$fs is missing"
    exit 77
}

# The disk of a clinic size: disk (the mount point), home (the component folder), input.
make_disk() { # patients
    local image=$work/disk$1.img size_mb=${image_mb:-$(($1 * 200 / 1000 + 320))}
    disk=$work/disk$1
    truncate -s "${size_mb}M" "$image"
    case $fs in
    btrfs)
        # shellcheck disable=SC2086 # the options are words
        mkfs.btrfs -q -f $mkfs_options "$image" >/dev/null
        ;;
    ext4)
        # shellcheck disable=SC2086
        # No blocks kept for root: the run is root here, and would use them.
        mkfs.ext4 -q -F -m 0 $mkfs_options "$image" >/dev/null
        ;;
    esac
    mount_with "$disk" mount -o "loop${mount_options:+,$mount_options}" "$image" "$disk"
    if [[ $layout == pool ]]; then
        btrfs subvolume create "$disk/home" >/dev/null
        btrfs subvolume create "$disk/input" >/dev/null
        home=$disk/home/component input=$disk/input/GEN_IN
    else
        home=$disk/component input=$work/GEN_IN$1
    fi
}

# One run with room bytes free for the making: rc, its "making room:" line in made, the run's
# output in $work/run.log.
try_room() { # patients room
    rm -rf "$home" "$input" "$work/clinic"
    sync -f "$disk"
    cp -a "$work/clinic$1" "$work/clinic"
    cp -a "$work/home$1" "$home"
    mkdir -p "$input"
    rc=0
    "$stage_bin" --clinic "$work/clinic" --home "$home" --year 2005 --month 3 --files "$input" \
        --today 2005-04-10 --making-room "$2" >"$work/run.log" 2>&1 || rc=$?
    made=$(grep -E '^making (room|peak):' "$work/run.log" || true)
    tries=$((tries + 1))
}

# A field of the run's output.
field() { # pattern (one group)
    sed -nE "s/$1/\\1/p" "$work/run.log" | head -n 1
}

printf 'EDI_DATA_060 on %s (%s), mkfs %s, mount %s, image %s\n' "$fs" "$layout" \
    "${mkfs_options:-(defaults)}" "${mount_options:-(defaults)}" "${image_mb:+$image_mb MB}"
row() { printf '%8s %10s %10s %10s %10s %10s %10s %10s %6s %6s %6s %10s %10s %10s %4s\n' "$@"; }
row patients "db bytes" "db stays" elsewhere bound reserve "least ok" "most fail" /else /bound \
    /db "peak data" "peak meta" "stays meta" runs
status=0
for patients in "${sizes[@]}"; do
    "$sample_bin" --out "$work/clinic$patients" --patients "$patients" --year 2005 --month 3 \
        --seed 1 --maininit "$work/home$patients" >/dev/null
    make_disk "$patients"
    [[ -n $(findmnt -n -o OPTIONS "$disk") ]] && echo "  $patients patients: mounted $(findmnt -n -o FSTYPE,OPTIONS "$disk")"
    tries=0
    # First with room to spare: the bound, the reserve and the height.
    try_room "$patients" $((patients * 60 * 1024 + 32 * 1024 * 1024))
    if ((rc != 0)); then
        echo "  $patients patients: the run with room to spare failed (exit $rc):"
        tail -n 4 "$work/run.log" | sed 's/^/    /'
        status=1
        continue
    fi
    db=$(field '^claim database: (.*)$')
    db_bytes=$(stat -c '%s' "$db")
    bound=$(field '^claim database room: asked ([0-9]+) bytes.*$')
    elsewhere=$(field '^claim database room: .*the making took ([0-9]+):.*$')
    reserve=$(field '^room reserved: .*EDI_DATA_060 ([0-9]+) bytes.*$')
    peak_data=$(sed -nE 's/.*peak:? \+([0-9]+) data.*/\1/p' <<<"$made")
    peak_meta=$(sed -nE 's/.*data, \+([0-9]+) metadata;.*/\1/p' <<<"$made")
    stays_data=$(sed -nE 's/.*stays \+([0-9]+) data.*/\1/p' <<<"$made")
    stays_meta=$(sed -nE 's/.*stays .* data, \+([0-9]+) metadata.*/\1/p' <<<"$made")
    step=$((reserve / 400 / 4096 * 4096))
    ((step >= 16384)) || step=16384
    # The reserve itself: the making must succeed in it.
    try_room "$patients" "$reserve"
    if ((rc != 0)); then
        echo "  $patients patients: the making failed in the reserve given ($reserve bytes): $(tail -n 3 "$work/run.log" | head -n 1)"
        status=1
        ok=$((patients * 60 * 1024 + 32 * 1024 * 1024))
    else
        ok=$reserve
    fi
    # Below the claim database's own size it cannot succeed.
    failed=$((db_bytes / 4096 * 4096))
    while ((ok - failed > step)); do
        mid=$(((ok + failed) / 2 / 4096 * 4096))
        try_room "$patients" "$mid"
        if ((rc == 0)); then ok=$mid; else failed=$mid; fi
    done
    for ((i = 0; i < again; i++)); do
        try_room "$patients" "$ok"
        ((rc == 0)) || echo "  $patients patients: again at $ok bytes: failed ($made)"
        try_room "$patients" "$failed"
        ((rc != 0)) || echo "  $patients patients: again at $failed bytes: made ($made)"
    done
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
    row "$patients" "$db_bytes" "$stays_data" "$elsewhere" "$bound" "$reserve" "$ok" "$failed" \
        "$(ratio "$ok" "$elsewhere")" "$(ratio "$ok" "$bound")" "$(ratio "$ok" "$db_bytes")" \
        "$peak_data" "$peak_meta" "$stays_meta" "$tries"
    rm -rf "$home" "$input" "$work/clinic"
    umount "$disk"
    rm -f "$work/disk$patients.img"
done
exit "$status"
