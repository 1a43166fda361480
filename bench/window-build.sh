#!/usr/bin/env bash
# Times the claim wizard's build of the sample clinic in the window (offscreen, no display
# needed) next to the same build steps without a window (edi060-stage), on one fresh sample
# clinic, and prints the fastest of several runs of each.
#
#   bash bench/window-build.sh [BUILD_DIR] [PATIENTS] [RUNS]
#
# BUILD_DIR defaults to build/main (tools/run-main.sh builds it, Release), PATIENTS to 200 and
# RUNS to 5.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
