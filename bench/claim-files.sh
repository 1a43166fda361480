#!/usr/bin/env bash
# Times the whole road of one claim on the sample clinic (edi060-stage --files: the take of the
# hand-over, staging, completion with the special notes, the check before recording, the claim
# history row, the claim database and SamFileSet::WriteSet, the five claim files) and prints the
# fastest of several runs of every step and of every part of the road, WriteSet's time beside the
# staging steps, and the check before recording's share of the whole road in percent. Given a
# second build, it runs the two in turns, so that both see the same load on a shared machine,
# prints their figures side by side and compares their claim files byte for byte.
#
#   bash bench/claim-files.sh [--patients N] [--runs N] [--seed N] [--clinic DIR --home DIR]
#                             BUILD [BUILD_B]
#
# BUILD (and BUILD_B) is a build folder holding bin/edi060-stage and bin/edi060-sample; build
# them Release (-DCMAKE_BUILD_TYPE=Release -DEDI060_SANITIZE=OFF -DEDI060_TESTS=OFF). The sample
# clinic is March 2005, PATIENTS patients (5000 by default) and seed SEED (1), made by BUILD's
# edi060-sample; or one made already (edi060-sample --out DIR --maininit HOME), given by --clinic
# DIR and --home HOME. Every run starts from a fresh copy of the clinic and a component folder
# holding only MAININIT.INI, with --today 2005-04-10, so every run writes claim serial 1 and the
# same bytes. RUNS defaults to 5.
#
# Exits 0 when every run went through (and, with two builds, the claim files are the same), 1 on
# a difference, 2 when a run fails.
set -euo pipefail

patients=5000
runs=5
seed=1
clinic=
home=
while [[ $# -gt 0 && $1 == --* ]]; do
    case $1 in
    --patients) patients=$2 ;;
    --runs) runs=$2 ;;
    --seed) seed=$2 ;;
    --clinic) clinic=$2 ;;
    --home) home=$2 ;;
    *)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 2
        ;;
    esac
    shift 2
done
[[ $# -ge 1 && $# -le 2 ]] || {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 2
}
builds=("$@")
for b in "${builds[@]}"; do
    for tool in edi060-stage edi060-sample; do
        [[ -x $b/bin/$tool ]] || {
            echo "claim-files.sh: $b/bin/$tool is missing; build $b first" >&2
            exit 2
        }
    done
done
files=(H010 K020.1 K020.2 K020.3 K020.4)

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh" --work-only

# The sample clinic and its MAININIT.INI.
if [[ -z $clinic ]]; then
    clinic=$work/clinic
    "${builds[0]}/bin/edi060-sample" --out "$clinic" --patients "$patients" --year 2005 \
        --month 3 --seed "$seed" --maininit "$work/home" >/dev/null
    maininit=$work/home/MAININIT.INI
else
    maininit=$home/MAININIT.INI
    [[ -f $maininit ]] || {
        echo "claim-files.sh: no MAININIT.INI in --home ${home:-(not given)}" >&2
        exit 2
    }
fi

# One run of one side: a fresh copy of the clinic, an empty component folder, the claim files.
run() { # side run
    local dir=$work/run-$1-$2
    mkdir -p "$dir/home"
    cp -r "$clinic" "$dir/clinic"
    cp "$maininit" "$dir/home/MAININIT.INI"
    if ! "${builds[$1]}/bin/edi060-stage" --clinic "$dir/clinic" --home "$dir/home" --year 2005 \
        --month 3 --files "$dir/GEN_IN" --today 2005-04-10 >"$work/out-$1-$2" 2>"$work/err-$1-$2"; then
        echo "claim-files.sh: run $2 of ${builds[$1]} failed:" >&2
        cat "$work/err-$1-$2" >&2
        exit 2
    fi
    # The claim files of the first run are kept for the comparison; the rest goes.
    if (($2 > 0)); then
        rm -rf "$dir"
    else
        rm -rf "$dir/clinic" "$dir/home"
    fi
}

for ((r = 0; r < runs; r++)); do
    for ((s = 0; s < ${#builds[@]}; s++)); do
        run "$s" "$r"
    done
done

printf 'sample clinic: %s patients, March 2005, seed %s; fastest of %s runs' "$patients" "$seed" \
    "$runs"
((${#builds[@]} == 2)) && printf ', the two builds in turns'
printf '\n'
for ((s = 0; s < ${#builds[@]}; s++)); do
    printf '  %s: %s\n' "$(printf "\\x$(printf %x $((65 + s)))")" "${builds[$s]}"
done

# Every step's fastest time over the runs of each side, then the parts of the road: the sum of a
# part's steps in one run, the fastest over the runs.
awk -v sides="${#builds[@]}" -v runs="$runs" -v work="$work" '
function part(step) {
    if (step == "HandOver::Take") current = "hand-over taken"
    else if (step == "EW_CopyEDITempDataBase") current = "staging"
    else if (step == "EW_MakeK0203FromK0203_C") current = "completion and special notes"
    else if (step == "clsK010RowBuilder::ReadSums") current = "claim history row"
    else if (step == "CheckHandOver") current = "check before recording"
    else if (step == "clsManInfoEntry::Check") current = "claim history row"
    else if (step == "EC_CreateEDIDataBase") current = "claim database"
    else if (step == "SamFileSet::WriteSet") current = "SamFileSet::WriteSet"
    return current
}
BEGIN {
    for (s = 0; s < sides; s++)
        for (r = 0; r < runs; r++) {
            file = work "/out-" s "-" r
            n = 0
            current = "staging"
            while ((getline line < file) > 0) {
                k = split(line, f, " ")
                if (f[1] == "total") { total[s, r] = f[2]; continue }
                if (k != 4 || f[2] !~ /^[0-9.]+$/) continue
                n++
                name[n] = f[1]; rows[n] = f[3]
                p = part(f[1])
                if (!(p in seen)) { seen[p] = 1; parts[++np] = p }
                sum[p, s, r] += f[2]
                if (!((n, s) in best) || f[2] < best[n, s]) best[n, s] = f[2]
            }
            close(file)
            steps = n
        }
    printf "%-40s", "step"
    for (s = 0; s < sides; s++) printf " %9s ms", sprintf("%c", 65 + s)
    printf " %9s\n", "rows"
    for (n = 1; n <= steps; n++) {
        printf "%-40s", name[n]
        for (s = 0; s < sides; s++) printf " %12.1f", best[n, s]
        printf " %9s\n", rows[n]
    }
    print ""
    printf "%-40s", "part of the road"
    for (s = 0; s < sides; s++) printf " %9s ms", sprintf("%c", 65 + s)
    if (sides == 2) printf " %9s", "A / B"
    printf "\n"
    parts[++np] = "in all"
    for (i = 1; i <= np; i++) {
        p = parts[i]
        printf "%-40s", p
        for (s = 0; s < sides; s++) {
            m = -1
            for (r = 0; r < runs; r++) {
                v = p == "in all" ? total[s, r] : sum[p, s, r]
                if (m < 0 || v < m) m = v
            }
            fastest[s] = m
            printf " %12.1f", m
        }
        if (sides == 2) printf " %9.2f", (fastest[1] > 0 ? fastest[0] / fastest[1] : 0)
        printf "\n"
        if (p == "check before recording")
            for (s = 0; s < sides; s++) check[s] = fastest[s]
        if (p == "in all")
            for (s = 0; s < sides; s++) whole[s] = fastest[s]
    }
    # The check before recording asks for room only: its share of the whole road.
    printf "%-40s", "check before recording, share of road"
    for (s = 0; s < sides; s++) printf " %11.2f%%", (whole[s] > 0 ? 100 * check[s] / whole[s] : 0)
    printf "\n"
}'

status=0
if ((${#builds[@]} == 2)); then
    differ=()
    for f in "${files[@]}"; do
        cmp -s "$work/run-0-0/GEN_IN/$f" "$work/run-1-0/GEN_IN/$f" || differ+=("$f")
    done
    if ((${#differ[@]})); then
        echo "claim files: DIFFERENT between A and B: ${differ[*]}"
        status=1
    else
        echo "claim files: the same on both sides ($(cd "$work/run-0-0/GEN_IN" && du -cb "${files[@]}" | awk 'END { print $1 }') bytes in ${#files[@]} files)"
    fi
fi
exit $status
