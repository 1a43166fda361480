#!/usr/bin/env bash
# Times the claim wizard's build of the sample clinic in the window (offscreen, no display
# needed) next to the same build steps without a window (edi060-stage), on one fresh sample
# clinic, and prints the fastest of several runs of each.
#
#   bash bench/window-build.sh [BUILD_DIR] [PATIENTS] [RUNS]
#
# BUILD_DIR defaults to build/main (tools/run-main.sh builds it, Release), PATIENTS to 200 and
# RUNS to 5.
#
#   bash bench/window-build.sh --busy-disk [BUILD_DIR] [PATIENTS] [RUNS]
#
# The window while another program keeps writing to the clinic's disk: an 8 GB ext4 image, loop
# mounted (root), holds the clinic, the component folder and the KTEDI input folder, and a writer
# loops `dd` of 2 GB over a file of its own there. Each round makes the claim files with the disk
# quiet (edi060-window-build --claim-files), fills the disk to 300 KB and runs a build that is
# refused for room (--refused), quiet and with the writer going, then frees the disk and makes the
# claim files with the writer going; each prints the run's time and the window's longest
# stand-still (the longest between two ticks of a 10 ms timer of the window's).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
busy=0
if [[ ${1:-} == --busy-disk ]]; then
    busy=1
    shift
fi
build=${1:-$root/build/main}
patients=${2:-200}
runs=${3:-5}
bin="$build/bin"
for tool in edi060-sample edi060-stage edi060-window-build; do
    if [[ ! -x "$bin/$tool" ]]; then
        echo "window-build.sh: $bin/$tool is missing; build $build first" >&2
        exit 2
    fi
done

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh" --work-only

if ((busy)); then
    command -v mkfs.ext4 >/dev/null && command -v fallocate >/dev/null || {
        echo "window-build.sh: mkfs.ext4 and fallocate are needed" >&2
        exit 2
    }
    disk="$work/disk"
    truncate -s 8G "$work/disk.img"
    mkfs.ext4 -q -F -m 0 "$work/disk.img"
    mount_with "$disk" mount -o loop "$work/disk.img" "$disk" || {
        echo "window-build.sh: cannot loop-mount an ext4 image (needs root)" >&2
        exit 2
    }
    "$bin/edi060-sample" --out "$disk/clinic" --patients "$patients" --maininit "$disk/home" >/dev/null
    # The writer's file, written once, so that its rewrites take no further room on the disk.
    dd if=/dev/zero of="$disk/writer" bs=1M count=2000 status=none
    sync -f "$disk"
    writer=
    start_writer() {
        while :; do dd if=/dev/zero of="$disk/writer" bs=1M count=2000 conv=notrunc status=none; done &
        writer=$!
        started "$writer"
        sleep 3 # the writer's dirty data piling up, as on a disk someone copies to
    }
    stop_writer() {
        end_family "$writer"
        writer=
        sync -f "$disk"
    }
    window() { # label options...
        local out
        out=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/edi060-window-build" \
            --clinic "$disk/clinic" --home "$disk/home" --year 2005 --month 3 --runs 1 "${@:2}" \
            2>"$work/window.err") || {
            echo "window-build.sh: $1: edi060-window-build failed: $(tail -n 2 "$work/window.err")" >&2
            return 1
        }
        awk -v label="$1" '$1 == "longest" { still = $4 } $3 == "ms" && $1 != "longest" { ms = $4 }
            END { printf "%-34s %10.0f ms   longest still %6d ms\n", label, ms, still }' <<<"$out"
    }
    printf 'sample clinic, March 2005, %s patients; ext4 image of 8 GB, loop-mounted\n' "$patients"
    for ((i = 1; i <= runs; i++)); do
        window "claim files, quiet disk" --claim-files "$disk/ktedi"
        # The disk filled to 300 KB, where the build, which removes the earlier temporary claim
        # database first, needs more: it is refused.
        rm -f "$disk/home/EDI_DATA_060/EDITEMP.MDB"
        sync -f "$disk"
        free=$(($(stat -f -c '%a * %S' "$disk")))
        fallocate -l $((free - 300 * 1024)) "$disk/filler"
        window "build refused, quiet disk" --refused
        start_writer
        window "build refused, writer looping dd" --refused
        rm -f "$disk/filler"
        window "claim files, writer looping dd" --claim-files "$disk/ktedi"
        stop_writer
    done
    exit 0
fi
"$bin/edi060-sample" --out "$work/clinic" --patients "$patients" --maininit "$work/home" >/dev/null

# The two alternate, so that both see the same load on a shared machine; each window process
# builds twice and its better build counts (the first pays for loading fonts and styles once).
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
stage_best=""
window_best=""
drawn_best=""
for ((i = 0; i < runs; i++)); do
    ms=$("$bin/edi060-stage" --clinic "$work/clinic" --home "$work/home" --year 2005 --month 3 \
        2>/dev/null | awk '$1 == "total" { print $2 }')
    stage_best=$(min "$ms" "$stage_best")
    window=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/edi060-window-build" \
        --clinic "$work/clinic" --home "$work/home" --year 2005 --month 3 --runs 2 2>/dev/null)
    window_best=$(min "$(awk '$1 == "best" { print $2 }' <<<"$window")" "$window_best")
    drawn_best=$(min "$(awk '$1 == "best" { print $3 }' <<<"$window")" "$drawn_best")
done

printf 'sample clinic, March 2005, %s patients; fastest of %s runs\n' "$patients" "$runs"
printf '%-40s %10s ms\n' "edi060-stage (the build steps)" "$stage_best"
printf '%-40s %10s ms\n' "the wizard's build in the window" "$window_best"
printf '%-40s %10s ms\n' "  until the window has drawn its result" "$drawn_best"
awk -v w="$window_best" -v s="$stage_best" 'BEGIN { printf "%-40s %10.2f\n", "window / stage", w / s }'
