#!/usr/bin/env bash
# Shows whether two revisions write the same claim files, byte for byte, for the sample clinic.
#
#   tools/compare-claim-files.sh REV_A [REV_B]
#
# REV_B defaults to the working tree (tracked files as they are now, plus untracked ones that git
# does not ignore). For each side the script:
#   1. exports the revision into a scratch folder and builds it there (Release, Ninja, tests off,
#      the timed tools on; through ccache when ccache is installed and CCACHE_DIR or
#      CCACHE_BASEDIR is set, so that a second build of unchanged sources is mostly cache hits);
#   2. makes the sample clinic (edi060-sample, month 2005-03, seed 1, 300 patients unless PATIENTS
#      says otherwise) with its MAININIT.INI;
#   3. runs edi060-stage --files for March 2005 twice on that clinic, health insurance (--insu 0)
#      and then medical aid (--insu 1), so each side writes claim serials 1 and 2.
# Then it compares the five claim files of each insurance kind with cmp, one line per file:
#
#   insu 0  H010     same
#   insu 0  K020.3   DIFFERENT at byte 1234
#
# and exits 0 when all ten are the same, 1 on any difference, 2 when a side cannot be built or
# run.
#
# The claim files carry their writing date (today's date in H010). Both sides are run with
# --today fixed, so the dates agree. A revision older than that option cannot fix its date: then
# the writing-date field of H010 (its offset read from that side's data/claim-file-layouts.csv)
# is blanked on both sides before the comparison, and the output says so.
#
# The scratch folder lies under build/ (so ccache's base directory covers it) and is removed at the
# end; when something differs, the claim files and run logs are kept and their folder is printed.
# Environment: JOBS (build jobs, default 3), CLAIM_TODAY (the fixed date, default 2005-04-10),
# PATIENTS (the sample clinic's patients, default 300; the README's figures are taken at 5000 and
# 10000), KEEP_SCRATCH=1 keeps the whole scratch folder.
#
# Not part of CTest: it builds the programs twice, too slow for the test command. Run it before
# and after a change that must not alter the claim files, e.g. against the last commit:
#
#   tools/compare-claim-files.sh HEAD
set -uo pipefail

usage() {
    sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 2
}
[[ $# -ge 1 && $# -le 2 && $1 != -h && $1 != --help ]] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-3}
today=${CLAIM_TODAY:-2005-04-10}
year=2005
month=3
patients=${PATIENTS:-300}
[[ $patients =~ ^[1-9][0-9]*$ ]] || { echo "compare-claim-files: PATIENTS is a count, not $patients" >&2; exit 2; }
seed=1
files=(H010 K020.1 K020.2 K020.3 K020.4)

die() {
    echo "compare-claim-files: $*" >&2
    exit 2
}

rev_a=$(git -C "$root" rev-parse --verify --quiet "$1^{commit}") || die "no revision $1"
rev_b=
if [[ $# -eq 2 ]]; then
    rev_b=$(git -C "$root" rev-parse --verify --quiet "$2^{commit}") || die "no revision $2"
fi
label_a="$1 ($(git -C "$root" rev-parse --short "$rev_a"))"
if [[ -n $rev_b ]]; then
    label_b="$2 ($(git -C "$root" rev-parse --short "$rev_b"))"
else
    label_b="working tree"
fi

mkdir -p "$root/build" || die "cannot create $root/build"
scratch=$(mktemp -d "$root/build/compare-claim-files.XXXXXX") || die "no scratch folder"
keep_results=0
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if [[ ${KEEP_SCRATCH:-0} == 1 ]]; then
        echo "scratch folder kept: $scratch"
    elif ((keep_results)); then
        rm -rf "$scratch"/{a,b}/src "$scratch"/{a,b}/build
        echo "claim files and logs kept in $scratch"
    else
        rm -rf "$scratch"
    fi
}
trap cleanup EXIT

launcher=()
if command -v ccache >/dev/null && [[ -n ${CCACHE_DIR:-}${CCACHE_BASEDIR:-} ]]; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Puts the sources of one side into DIR: a revision's tree, or the working tree's files.
export_sources() { # rev-or-empty dir
    mkdir -p "$2"
    if [[ -n $1 ]]; then
        git -C "$root" archive --format=tar "$1" | tar -x -C "$2"
    else
        # Tracked files that still exist and untracked ones that are not ignored.
        (cd "$root" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
            tar -c --null -T - -f -) | tar -x -C "$2"
    fi
}

has_today_a=0
has_today_b=0

# Builds one side and writes its claim files into SIDE/run/out-insu0 and out-insu1. Sets
# has_today_<side> to 1 when that side's stage tool knows --today.
run_side() { # side rev-or-empty label
    local side=$1 dir="$scratch/$1"
    echo "== $3: building" >&2
    export_sources "$2" "$dir/src" || die "$3: cannot export the sources"
    if ! cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DEDI060_TESTS=OFF -DEDI060_BENCH=ON "${launcher[@]}" >"$dir/build.log" 2>&1 ||
        ! cmake --build "$dir/build" -j"$jobs" >>"$dir/build.log" 2>&1; then
        tail -n 20 "$dir/build.log" >&2
        keep_results=1
        die "$3: the build failed (log: $dir/build.log)"
    fi
    local bin="$dir/build/bin" run="$dir/run"
    mkdir -p "$run"
    local today_opt=()
    if "$bin/edi060-stage" --help 2>/dev/null | grep -q -- --today; then
        printf -v "has_today_$side" 1
        today_opt=(--today "$today")
    else
        printf -v "has_today_$side" 0
    fi
    echo "== $3: sample clinic and claim files" >&2
    "$bin/edi060-sample" --out "$run/clinic" --patients "$patients" --year "$year" \
        --month "$month" --seed "$seed" --maininit "$run/home" >"$run/sample.log" 2>&1 ||
        { keep_results=1; die "$3: edi060-sample failed (log: $run/sample.log)"; }
    local insu
    for insu in 0 1; do
        "$bin/edi060-stage" --clinic "$run/clinic" --home "$run/home" --year "$year" \
            --month "$month" --insu "$insu" --files "$run/out-insu$insu" "${today_opt[@]}" \
            >"$run/stage-insu$insu.log" 2>&1 ||
            { keep_results=1; die "$3: edi060-stage --insu $insu failed (log: $run/stage-insu$insu.log)"; }
    done
}

# Offset (from 0) and length of the writing-date field of H010, and the length of its record.
date_field() { # layouts.csv
    LC_ALL=C awk -F, '{ sub(/\r$/, "") } $1 == "H010" { if ($4 == "청구일자") { at = off; len = $6 } off += $6 }
        END { if (len) print at, len, off }' "$1"
}

# Blanks the writing date in every record of an H010 copy (records end in CR LF).
blank_date() { # file offset length record-length
    local size pos
    size=$(stat -c %s "$1")
    for ((pos = $2; pos + $3 <= size; pos += $4 + 2)); do
        printf '%*s' "$3" '' | dd of="$1" bs=1 seek="$pos" count="$3" conv=notrunc status=none
    done
}

run_side a "$rev_a" "$label_a"
run_side b "$rev_b" "$label_b"

masked=0
if ((has_today_a && has_today_b)); then
    echo "== writing date fixed on both sides: $today"
else
    masked=1
    read -r at_a len_a rec_a < <(date_field "$scratch/a/src/data/claim-file-layouts.csv")
    read -r at_b len_b rec_b < <(date_field "$scratch/b/src/data/claim-file-layouts.csv")
    [[ -n ${at_a:-} && -n ${at_b:-} ]] || die "no writing-date field of H010 in the layouts"
    [[ $at_a == "$at_b" && $len_a == "$len_b" && $rec_a == "$rec_b" ]] ||
        die "the H010 layouts differ (date at $at_a/$at_b, record $rec_a/$rec_b)"
    echo "== $([[ $has_today_a == 0 ]] && echo "$label_a" || echo "$label_b") has no --today:" \
        "the writing date of H010 (bytes $((at_a + 1)) to $((at_a + len_a)) of each record) is" \
        "blanked on both sides before comparing"
fi

echo "== $label_a  vs  $label_b (sample clinic: $patients patients, $(printf "%d-%02d" "$year" "$month"), seed $seed)"
differences=0
for insu in 0 1; do
    for f in "${files[@]}"; do
        left="$scratch/a/run/out-insu$insu/$f"
        right="$scratch/b/run/out-insu$insu/$f"
        if [[ ! -f $left || ! -f $right ]]; then
            result="MISSING on side $([[ -f $left ]] && echo B || echo A)"
            differences=$((differences + 1))
        else
            if ((masked)) && [[ $f == H010 ]]; then
                cp "$left" "$left.masked" && cp "$right" "$right.masked"
                blank_date "$left.masked" "$at_a" "$len_a" "$rec_a"
                blank_date "$right.masked" "$at_a" "$len_a" "$rec_a"
                left+=.masked
                right+=.masked
            fi
            out=$(cmp -- "$left" "$right" 2>&1)
            case $? in
            0) result=same ;;
            1)
                differences=$((differences + 1))
                if [[ $out =~ (byte|char)\ ([0-9]+) ]]; then
                    result="DIFFERENT at byte ${BASH_REMATCH[2]}"
                else # one file is a prefix of the other
                    result="DIFFERENT: ${out#cmp: }"
                fi
                ;;
            *) die "cmp failed: $out" ;;
            esac
            ((masked)) && [[ $f == H010 ]] && result+=" (writing date blanked)"
        fi
        printf 'insu %d  %-7s  %s\n' "$insu" "$f" "$result"
    done
done

if ((differences)); then
    keep_results=1
    echo "$differences of $((2 * ${#files[@]})) claim files differ"
    exit 1
fi
echo "all $((2 * ${#files[@]})) claim files are the same"
exit 0
