#!/usr/bin/env bash
# A neighbour's objects at the hand-over's places, and hand-overs that cannot be done, through
# edi060-stage --files on a small sample clinic.
#
#   bash bench/stage_handover_places.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample. The script checks that:
#   - for each place of the hand-over in the input folder (the hidden folder .edi060-handover, its
#     new/, old/, journal and lock, a claim file's name) and each planted object (a link to a folder
#     holding files and a subfolder, a link to a file, a dangling link, an object of the wrong kind,
#     a FIFO), the run either exits non-zero naming the path, with no history row and no claim
#     database added, the earlier claim set and the object as they were, or (a link at a claim
#     file's name, which the hand-over replaces as itself) ends with a whole set; and that what a
#     link leads to is unchanged in contents and modes;
#   - the check before recording stops the run, naming its cause, with nothing recorded and the
#     earlier set unchanged, when the input folder cannot be written, a file stands in its place,
#     it is missing and cannot be made, the hand-over journal cannot be read, or EDI_DATA_060 cannot
#     be written (a folder is made unwritable with chattr +i, which stops the superuser too; a row
#     is skipped where the file system refuses that).
# Exit 0 when every check held, 1 when one failed, 77 when sqlite3 is missing (skipped).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

set_names=(H010 K020.1 K020.2 K020.3 K020.4 MEDLOG.ENC)
year=2005
month=3

"$sample" --out "$work/clinic" --patients 40 --seed 11 --maininit "$work/home" >/dev/null ||
    { echo "cannot make the sample clinic"; exit 1; }

history_rows() {
    sqlite3 "$work/clinic/edihistory.db" \
        "SELECT COUNT(*) FROM EDIHistory WHERE YearNum=$year AND MonthNum=$month"
}
claim_databases() { # home
    find "$1/EDI_DATA_060" -maxdepth 1 -name '[0-9]*.MDB' 2>/dev/null | wc -l
}
# What stands at the set's names of a folder: kind, mode and, for a file, a digest of its bytes.
set_digest() { # folder
    local f
    for f in "${set_names[@]}"; do
        if [[ -L $1/$f || -e $1/$f ]]; then
            printf '%s %s ' "$f" "$(stat -c '%F %a' "$1/$f")"
            [[ -f $1/$f && ! -L $1/$f ]] && md5sum <"$1/$f" | cut -c1-32 || echo
        fi
    done
}
# Every entry of a folder with its mode and, for a file, a digest of its bytes.
tree_digest() { # folder
    (cd "$1" && find . -printf '%p %M\n' | sort && find . -type f -exec md5sum {} + | sort)
}
make_victim() { # folder
    mkdir -p "$1/sub"
    echo "a clerk's own letter" >"$1/letter.txt"
    echo "kept in a subfolder" >"$1/sub/notes.txt"
    chmod 0755 "$1"
    chmod 0750 "$1/sub"
    chmod 0644 "$1/letter.txt"
}
# Plants an object at path: link-folder, link-file, dangling, wrong-folder (a file where a folder
# belongs), wrong-file (a folder holding a file where a file belongs), fifo.
plant() { # object path victim
    case $1 in
    link-folder) ln -s "$3" "$2" ;;
    link-file) ln -s "$3/letter.txt" "$2" ;;
    dangling) ln -s "$3/not-yet" "$2" ;;
    wrong-folder) echo "a neighbour's file" >"$2" ;;
    wrong-file) mkdir -p "$2" && echo "a neighbour's file" >"$2/inside.txt" ;;
    fifo) mkfifo "$2" ;;
    esac
}
run_stage() { # out [home]
    "$stage" --clinic "$work/clinic" --home "${2:-$work/home}" --year $year --month $month \
        --files "$1" 2>&1
}

# The earlier claim set every case starts from.
log=$(run_stage "$work/earlier") || { echo "the first run failed: $(tail -n 2 <<<"$log")"; exit 1; }

# ---- A neighbour's objects at the hand-over's places ----

n=0
for place in .edi060-handover .edi060-handover/new .edi060-handover/old \
    .edi060-handover/journal .edi060-handover/lock K020.2; do
    for object in link-folder link-file dangling wrong fifo; do
        n=$((n + 1))
        label="$place: $object"
        out="$work/case$n"
        victim="$work/victim$n"
        cp -a "$work/earlier" "$out"
        make_victim "$victim"
        at="$out/$place"
        mkdir -p "$(dirname "$at")"
        rm -rf "$at" # what the earlier run left there: the hidden folder, a claim file
        failed_before=$failures
        kind=$object
        if [[ $object == wrong ]]; then
            case $place in
            .edi060-handover | */new | */old) kind=wrong-folder ;;
            *) kind=wrong-file ;;
            esac
        fi
        plant "$kind" "$at" "$victim"
        victim_before=$(tree_digest "$victim")
        set_before=$(set_digest "$out")
        object_before=$(stat -c '%F' "$at")
        rows_before=$(history_rows)
        dbs_before=$(claim_databases "$work/home")

        log=$(run_stage "$out")
        rc=$?
        if [[ $place == K020.2 && $object == link* || $place == K020.2 && $object == dangling ]]; then
            # The hand-over replaces the link itself with the new claim file.
            ((rc == 0)) || fail "$label: exited $rc: $(tail -n 1 <<<"$log")"
            for f in "${set_names[@]:0:5}"; do
                [[ -f $out/$f && ! -L $out/$f ]] || fail "$label: $f is not a file after the run"
            done
            [[ $(history_rows) == $((rows_before + 1)) ]] || fail "$label: no history row"
        else
            ((rc != 0)) || fail "$label: exited 0"
            grep -qF -- "$at" <<<"$log" || fail "$label: the output does not name $at: $(tail -n 1 <<<"$log")"
            [[ $(history_rows) == "$rows_before" ]] || fail "$label: a history row was added"
            [[ $(claim_databases "$work/home") == "$dbs_before" ]] ||
                fail "$label: a claim database was written"
            [[ $(set_digest "$out") == "$set_before" ]] || fail "$label: the earlier set changed"
            [[ $(stat -c '%F' "$at") == "$object_before" ]] || fail "$label: the object was changed"
        fi
        [[ $(tree_digest "$victim") == "$victim_before" ]] ||
            fail "$label: what the link leads to changed"
        ((failures == failed_before)) && echo "ok: $label (exit $rc)"
    done
done

# ---- The check before recording ----

# Makes a folder unwritable even for the superuser; false where the file system refuses it.
make_unwritable() { # folder
    chattr +i "$1" 2>/dev/null || return 1
    immutable+=("$1")
    if touch "$1/.probe" 2>/dev/null; then
        rm -f "$1/.probe"
        chattr -i "$1"
        return 1
    fi
}

check_refused() { # label out expected-text [home [stop-text]]
    local home=${4:-$work/home} stop=${5:-step CheckHandOver failed} rows_before dbs_before set_before log rc failed_before=$failures
    rows_before=$(history_rows)
    dbs_before=$(claim_databases "$home")
    set_before=$(set_digest "$2")
    log=$(run_stage "$2" "$home")
    rc=$?
    ((rc != 0)) || fail "$1: exited 0"
    grep -qF -- "$3" <<<"$log" || fail "$1: the output does not name '$3': $(tail -n 1 <<<"$log")"
    grep -qF -- "$stop" <<<"$log" || fail "$1: not stopped by the check"
    [[ $(history_rows) == "$rows_before" ]] || fail "$1: a history row was added"
    [[ $(claim_databases "$home") == "$dbs_before" ]] || fail "$1: a claim database was written"
    [[ $(set_digest "$2") == "$set_before" ]] || fail "$1: the earlier set changed"
    ((failures == failed_before)) && echo "ok: $1 (exit $rc)"
}

cp -a "$work/earlier" "$work/readonly"
if make_unwritable "$work/readonly"; then
    check_refused "input folder read-only" "$work/readonly" "$work/readonly"
    chattr -i "$work/readonly"
else
    echo "skipped: input folder read-only (chattr +i is refused here)"
fi

echo "a file where the input folder belongs" >"$work/file-input"
check_refused "a file in the input folder's place" "$work/file-input" "$work/file-input"

mkdir -p "$work/locked-parent"
if make_unwritable "$work/locked-parent"; then
    check_refused "input folder missing and not to be made" "$work/locked-parent/GEN_IN" \
        "$work/locked-parent/GEN_IN"
    chattr -i "$work/locked-parent"
else
    echo "skipped: input folder missing (chattr +i is refused here)"
fi

cp -a "$work/earlier" "$work/journal"
mkdir -p "$work/journal/.edi060-handover"
printf '\001 garbled\n' >"$work/journal/.edi060-handover/journal"
check_refused "journal unreadable" "$work/journal" "$work/journal/.edi060-handover"

cp -a "$work/home" "$work/home-readonly"
rm -f "$work/home-readonly/EDI_DATA_060/EDITEMP.LCK"
if make_unwritable "$work/home-readonly/EDI_DATA_060"; then
    cp -a "$work/earlier" "$work/data-readonly"
    # The claim work lock is taken first and meets the read-only folder before the check does.
    check_refused "EDI_DATA_060 read-only" "$work/data-readonly" \
        "$work/home-readonly/EDI_DATA_060" "$work/home-readonly" "EDITEMP.LCK"
    chattr -i "$work/home-readonly/EDI_DATA_060"
else
    echo "skipped: EDI_DATA_060 read-only (chattr +i is refused here)"
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks held"
