#!/usr/bin/env bash
# A neighbour's objects at the hand-over's places, and hand-overs that cannot be done, through
# edi060-stage --files on a small sample clinic.
#
#   bash bench/stage_handover_places.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample. The script checks that:
#   - for each place of the hand-over in the input folder (the hidden folder .edi060-handover, its
#     new/, old/, journal and lock, a claim file's name there and in old/) and each planted object (a link to a folder
#     holding files and a subfolder, a link to a file, a dangling link, an object of the wrong kind,
#     a FIFO), the run either exits non-zero naming the path, with no history row and no claim
#     database added, the earlier claim set and the object as they were, or (a link at a claim
#     file's name, which the hand-over replaces as itself) ends with a whole set; and that what a
#     link leads to is unchanged in contents and modes;
#   - the check before recording stops the run, naming its cause, with nothing recorded and the
#     earlier set unchanged, when the input folder cannot be written, a file stands in its place,
#     it is missing and cannot be made, the hand-over journal cannot be read, or EDI_DATA_060 cannot
#     be written (a folder is made unwritable with chattr +i, which stops the superuser too; a row
#     is skipped where the file system refuses that); the read-only input folder's refusal says who
#     mends it and what to look at, and an append-only input folder (chattr +a) is refused with
#     nothing left in it, no empty hidden folder nor probe;
#   - what the hand-over needs is taken before the claim is recorded: a hand-over lock another
#     computer left, an earlier claim file that cannot be moved, a hidden folder, new/ or old/ that
#     cannot be written (chattr +i, +a), a folder or FIFO at the journal's part file, at new/H010 or
#     at the next claim database's names, a full input folder and another account's hidden folder
#     holding files each stop the run naming the path once, with nothing recorded and the earlier
#     set as it was, and the next run with the cause gone hands over a whole set; a lock file
#     without a live holder (hand-over lock or EDITEMP.LCK), a probe a killed run left and another
#     account's empty hidden folder never stop it. Rows that need root are skipped one by one;
#   - every place written after the history row is tried before it: an input folder that takes no
#     new file (immutable; not writable by the clerk's account, run as nobody) beside a killed
#     run's hidden folder and no earlier file, and an immutable file at the next claim database,
#     its journal, its working file, that file's part file, journal and WAL, and the hand-over
#     journal's part file, each stop the run before recording, naming that path once; an input
#     folder on a disk without modes (a FAT16 image through fusefat) and an immutable earlier
#     MEDLOG.ENC (which edi060-stage never writes) take a whole set; an input folder or an
#     EDI_DATA_060 whose disk refuses the claim files' mode (EPERM, injected with --refuse-modes)
#     stops the run before recording, naming that folder once;
#   - room for everything written after the history row is asked for before it: with the input
#     folder and EDI_DATA_060 on one small disk that has room for the claim files but not for the
#     claim database beside them, with EDI_DATA_060 or the input folder alone short of room, the
#     run stops naming the folder(s), what is needed and what is left, with nothing recorded and
#     the earlier set as it was, and with the room made the next run hands over a whole set; an
#     input folder on a disk full to the last byte, or with no, one or two free entries (too full
#     for the hidden folder or its lock file, made before the count), is refused by the count with
#     the whole room it needs against what the disk had and who looks at it, the input folder and
#     EDI_DATA_060 listed the same before and after, and with exactly the difference freed the
#     next run hands over a whole set;
#   - room is counted as each disk counts it: an input folder on a FAT disk of 32 KiB clusters,
#     swept a cluster at a time around the room the run asks for, and disks with bytes to spare and
#     a handful of free entries (tmpfs nr_inodes) for the input folder, EDI_DATA_060 or both: each
#     run either is refused before recording (no history row, no claim database, the earlier set as
#     it was) or hands over a whole set; the refusal below the threshold is the check's own, and
#     every run above it goes through;
#   - the causes read as the clerk's words: an EDI_DATA_060 that keeps its files (append-only) is
#     told so, without Qt's own complaint about its lock file, and a claim file that cannot be made
#     after the history row names the recorded claim, says nothing was handed over and names the
#     file once; no English before the system's text in brackets;
#   - two component folders handing over into one input folder at the same moment: each run either
#     hands over a whole set or is refused before it records anything (told as another hand-over at
#     work), never recorded and then failed.
#   - a component folder whose disk keeps no modes (every mode change answered with ENOSYS,
#     --keep-no-modes), holding MAININIT.INI alone at first: STAGE_HOME_RUNS runs in a row (3 unless
#     set) each record a history row, make a sound template, dictionary, EDITEMP.MDB and claim
#     database there and hand over a whole set of that claim, leaving no part file or probe; a
#     component folder, or EDI_DATA_060 alone, on a FAT16 image through fusefat (which loses what
#     is appended to a file it had closed) under its own name, through a link named fatfs and with
#     -o subtype=vfat stops the run at its start, naming the folder and the disk's kind, with no
#     history row, the earlier set as it was and nothing made or left on that disk.
# Exit 0 when every check held, 1 when one failed, 77 when sqlite3 is missing (skipped).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

set_names=(H010 K020.1 K020.2 K020.3 K020.4 MEDLOG.ENC)
# How the output says that a run was refused before it recorded anything.
before_recording='step (HandOver::Take|CheckHandOver) failed'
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
# A case that stands for a disk refusing the claim files' mode (EPERM: a FAT disk mounted without
# quiet, a share) names the folder in this file: the run is told to take every mode change there as
# refused (--refuse-modes), since no disk this machine can mount refuses it so.
refused_modes=$work/.refused-modes
run_stage() { # out [home]
    local -a refuse=()
    [[ -s $refused_modes ]] && refuse=(--refuse-modes "$(cat "$refused_modes")")
    "$stage" --clinic "$work/clinic" --home "${2:-$work/home}" --year $year --month $month \
        --files "$1" "${refuse[@]}" 2>&1
}

# Makes empty files .entry-0, ... on a disk until no more than entries-left files or folders can be
# made there.
fill_entries() { # disk entries-left
    local i=0
    rm -f "$1"/.entry-*
    while (($(stat -f -c %d "$1") > $2)); do
        : >"$1/.entry-$i" || break
        i=$((i + 1))
    done
}

# A component folder of its own for a case, copied from the first run's, with no lock file or claim
# database of that run.
fresh_home() { # home
    cp -a "$work/home" "$1"
    rm -f "$1/EDI_DATA_060/EDITEMP.LCK" "$1"/EDI_DATA_060/[0-9]*.MDB
}

# The earlier claim set every case starts from.
log=$(run_stage "$work/earlier") || { echo "the first run failed: $(tail -n 2 <<<"$log")"; exit 1; }

# ---- A neighbour's objects at the hand-over's places ----

if part neighbours; then
    n=0
    for place in .edi060-handover .edi060-handover/new .edi060-handover/old \
        .edi060-handover/journal .edi060-handover/lock K020.2 .edi060-handover/old/K020.2; do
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
fi

# ---- The check before recording ----

if part check; then
    # Makes a folder unwritable even for the superuser; false where the file system refuses it.
    make_unwritable() { # folder
        set_attribute +i "$1" || return 1
        if touch "$1/.probe" 2>/dev/null; then
            rm -f "$1/.probe"
            chattr -i "$1"
            return 1
        fi
    }

    check_refused() { # label out expected-text [home [stop-text]]
        local home=${4:-$work/home} stop=${5:-$before_recording} rows_before dbs_before set_before log rc failed_before=$failures
        rows_before=$(history_rows)
        dbs_before=$(claim_databases "$home")
        set_before=$(set_digest "$2")
        log=$(run_stage "$2" "$home")
        rc=$?
        ((rc != 0)) || fail "$1: exited 0"
        grep -qF -- "$3" <<<"$log" || fail "$1: the output does not name '$3': $(tail -n 1 <<<"$log")"
        grep -qE -- "$stop" <<<"$log" || fail "$1: not stopped by the check"
        [[ $(history_rows) == "$rows_before" ]] || fail "$1: a history row was added"
        [[ $(claim_databases "$home") == "$dbs_before" ]] || fail "$1: a claim database was written"
        [[ $(set_digest "$2") == "$set_before" ]] || fail "$1: the earlier set changed"
        ((failures == failed_before)) && echo "ok: $1 (exit $rc)"
    }

    # What stands in the input folder, hidden names included.
    entries() { ls -A "$1" | sort | tr '\n' ' '; }

    cp -a "$work/earlier" "$work/readonly"
    if make_unwritable "$work/readonly"; then
        check_refused "input folder read-only" "$work/readonly" "$work/readonly"
        # Who mends it and what to look at, as every other refusal says it.
        check_refused "input folder read-only: who acts" "$work/readonly" \
            "KTEDI 입력 폴더에 청구 파일을 쓸 수 없습니다. 병원 전산 담당자가 이 폴더의 권한과 속성을 확인하십시오."
        chattr -i "$work/readonly"
    else
        skip "input folder read-only (chattr +i is refused here)"
    fi

    # A folder that keeps every file made in it is refused before anything is made there: no
    # empty hidden folder and no probe stays behind.
    cp -a "$work/earlier" "$work/appendonly"
    before_entries=$(entries "$work/appendonly")
    if set_attribute +a "$work/appendonly"; then
        check_refused "input folder append-only" "$work/appendonly" "추가 전용 속성"
        [[ $(entries "$work/appendonly") == "$before_entries" ]] ||
            fail "input folder append-only: left behind: $(entries "$work/appendonly")"
        chattr -a "$work/appendonly"
    else
        skip "input folder append-only (chattr +a is refused here)"
    fi

    echo "a file where the input folder belongs" >"$work/file-input"
    check_refused "a file in the input folder's place" "$work/file-input" "$work/file-input"

    mkdir -p "$work/locked-parent"
    if make_unwritable "$work/locked-parent"; then
        check_refused "input folder missing and not to be made" "$work/locked-parent/GEN_IN" \
            "$work/locked-parent/GEN_IN"
        chattr -i "$work/locked-parent"
    else
        skip "input folder missing (chattr +i is refused here)"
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
        skip "EDI_DATA_060 read-only (chattr +i is refused here)"
    fi
fi

# ---- What the hand-over needs, taken before the claim is recorded ----

if part needs; then
    next_database() { # the claim database the next run of the month makes
        local serial
        serial=$(sqlite3 "$work/clinic/edihistory.db" \
            "SELECT COALESCE(MAX(SerialKey), 0) + 1 FROM EDIHistory WHERE YearNum=$year AND MonthNum=$month")
        printf '%s/EDI_DATA_060/%04d%02d%04dBOHUMWON.MDB' "$work/home" $year $month "$serial"
    }

    # Plants the case's fault into the input folder out (or the component folder); prints the path the
    # output must name, or nothing for a case the run goes through. Exit 1 when this machine cannot
    # make the fault (the row is skipped).
    plant_need() { # case out
        local h=$2/.edi060-handover db
        case $1 in
        other-computer-lock | empty-lock | garbled-lock | gone-lock)
            mkdir -m 700 -p "$h"
            case $1 in
            other-computer-lock) printf '4321\nedi060\nreception-pc\n' >"$h/lock" && echo "$h/lock" ;;
            empty-lock) : >"$h/lock" ;;
            garbled-lock) printf '\001 garbled' >"$h/lock" ;;
            gone-lock) printf '999999\nedi060\n%s\n' "$(hostname)" >"$h/lock" ;;
            esac ;;
        empty-worklock) : >"$work/home/EDI_DATA_060/EDITEMP.LCK" ;;
        garbled-worklock) printf 'x\ny' >"$work/home/EDI_DATA_060/EDITEMP.LCK" ;;
        immutable-earlier) set_attribute +i "$2/K020.3" || return 1
            echo "$2/K020.3" ;;
        immutable-hidden | appendonly-hidden)
            mkdir -m 700 -p "$h"
            set_attribute "$([[ $1 == immutable* ]] && echo +i || echo +a)" "$h" || return 1
            echo "$h" ;;
        immutable-new | appendonly-old)
            local sub=$h/new
            [[ $1 == appendonly-old ]] && sub=$h/old
            mkdir -m 700 -p "$h" "$sub"
            set_attribute "$([[ $1 == immutable* ]] && echo +i || echo +a)" "$sub" || return 1
            echo "$sub" ;;
        folder-journal-part) mkdir -m 700 -p "$h/.journal.part" && echo "$h/.journal.part" ;;
        fifo-new-h010) mkdir -m 700 -p "$h/new" && mkfifo "$h/new/H010" && echo "$h/new/H010" ;;
        folder-claimdb) db=$(next_database); mkdir "$db" && echo "$db" ;;
        fifo-claimdb-journal) db=$(next_database); mkfifo "$db-journal" && echo "$db-journal" ;;
        folder-working) db=$(next_database)
            mkdir "$(dirname "$db")/.$(basename "$db").making" && echo "$(dirname "$db")/.$(basename "$db").making" ;;
        fifo-working-part) db=$(next_database)
            mkfifo "$(dirname "$db")/..$(basename "$db").making.part" &&
                echo "$(dirname "$db")/..$(basename "$db").making.part" ;;
        input-full)
            mount_small 512k "$work/small-$3" || return 1
            cp -a "$2/." "$work/small-$3/" && rm -rf "$2" && ln -s "$work/small-$3" "$2"
            # Hardly any room left: the set of the month does not fit.
            dd if=/dev/zero of="$work/small-$3/.filler" bs=1k count=496 status=none 2>/dev/null
            echo "$2" ;;
        dead-probe) : >"$2/.edi060-probe-999999-0" ;;
        immutable-input-hidden)
            # The EDI client took the sent set; a killed run left its hidden folder.
            for f in "${set_names[@]}"; do rm -f "$2/$f"; done
            mkdir -m 700 -p "$h/new"
            set_attribute +i "$2" || return 1
            echo "$2" ;;
        immutable-claimdb | immutable-claimdb-journal | immutable-making | immutable-making-part | \
            immutable-making-journal | immutable-making-wal | immutable-journal-part)
            db=$(next_database)
            local making
            making="$(dirname "$db")/.$(basename "$db").making"
            case $1 in
            immutable-claimdb) db=$db ;;
            immutable-claimdb-journal) db=$db-journal ;;
            immutable-making) db=$making ;;
            immutable-making-part) db="$(dirname "$db")/.$(basename "$making").part" ;;
            immutable-making-journal) db=$making-journal ;;
            immutable-making-wal) db=$making-wal ;;
            immutable-journal-part) mkdir -m 700 -p "$h" && db=$h/.journal.part ;;
            esac
            echo "a file that may not change" >"$db"
            set_attribute +i "$db" || { rm -f "$db"; return 1; }
            echo "$db" ;;
        input-without-modes)
            command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null && [[ -e /dev/fuse ]] ||
                return 1
            truncate -s 32M "$work/fat-$3.img" && mkfs.vfat -F 16 "$work/fat-$3.img" >/dev/null 2>&1 &&
                mount_with "$work/fat-$3" fusefat -o rw+ "$work/fat-$3.img" "$work/fat-$3" ||
                return 1
            cp "$2"/* "$work/fat-$3/" && rm -rf "$2" && ln -s "$work/fat-$3" "$2" ;;
        refuse-modes-input) echo "$2" >"$refused_modes" && echo "$2" ;;
        refuse-modes-data) echo "$work/home/EDI_DATA_060" >"$refused_modes" &&
            echo "$work/home/EDI_DATA_060" ;;
        immutable-medlog)
            # The set of a run that wrote one; this run never writes MEDLOG.ENC, so never tries it.
            printf 'earlier medlog\r\n' >"$2/MEDLOG.ENC"
            set_attribute +i "$2/MEDLOG.ENC" || return 1 ;;
        other-account-files | other-account-empty)
            mkdir -m 700 -p "$h"
            [[ $1 == other-account-files ]] && printf 'commit\nH010\n' >"$h/journal"
            chown 65534:65534 "$h" 2>/dev/null || return 1
            [[ $1 == other-account-files ]] && echo "$h" ;;
        esac
        return 0
    }

    # Takes the case's fault away again.
    clear_need() { # case out named
        case $1 in
        immutable-earlier | immutable-hidden | appendonly-hidden | immutable-new | appendonly-old | \
            immutable-input-hidden)
            chattr -i -a "$3" ;;
        immutable-claimdb* | immutable-making* | immutable-journal-part) chattr -i "$3" && rm -f "$3" ;;
        input-full) rm -f "$(readlink "$2")/.filler" ;;
        folder-claimdb | folder-working | folder-journal-part) rmdir "$3" ;;
        fifo-* | other-computer-lock) rm -f "$3" ;;
        other-account-files) rm -rf "$2/.edi060-handover" ;;
        refuse-modes-*) rm -f "$refused_modes" ;;
        esac
    }

    n=0
    for need in other-computer-lock empty-lock garbled-lock gone-lock empty-worklock garbled-worklock \
        immutable-earlier immutable-hidden appendonly-hidden immutable-new appendonly-old \
        folder-journal-part fifo-new-h010 folder-claimdb fifo-claimdb-journal folder-working \
        fifo-working-part input-full dead-probe other-account-files other-account-empty \
        immutable-input-hidden immutable-claimdb immutable-claimdb-journal immutable-making \
        immutable-making-part immutable-making-journal immutable-making-wal immutable-journal-part \
        input-without-modes immutable-medlog refuse-modes-input refuse-modes-data; do
        n=$((n + 1))
        out="$work/need$n"
        cp -a "$work/earlier" "$out"
        failed_before=$failures
        if ! named=$(plant_need "$need" "$out" "$n"); then
            skip "$need (this machine cannot make the fault)"
            continue
        fi
        rows_before=$(history_rows)
        dbs_before=$(claim_databases "$work/home")
        set_before=$(set_digest "$out")
        log=$(run_stage "$out")
        rc=$?
        if [[ -n $named ]]; then
            ((rc != 0)) || fail "$need: exited 0"
            # The working files of claim databases are looked at as the claim work starts (exit 2,
            # before the build); everything else by the hand-over's check.
            stop=$before_recording
            [[ $need == *-working* ]] && stop="일반 파일이 아닌 것"
            grep -qE -- "$stop" <<<"$log" || fail "$need: not stopped by the check: $(tail -n 1 <<<"$log")"
            said=$(grep -E "$stop" <<<"$log")
            [[ $(grep -oF -- "$named" <<<"$said" | wc -l) == 1 ]] ||
                fail "$need: the path is not named once: $said"
            grep -qF -- "이(가)" <<<"$said" && fail "$need: a particle left as 이(가): $said"
            grep -qF -- "다른 작업이" <<<"$said" && fail "$need: told as a job at work: $said"
            [[ $(history_rows) == "$rows_before" ]] || fail "$need: a history row was added"
            [[ $(claim_databases "$work/home") == "$dbs_before" ]] || fail "$need: a claim database was written"
            [[ $(set_digest "$out") == "$set_before" ]] || fail "$need: the earlier set changed"
            said=${said#edi060-stage: }
            echo "   told: $(sed -E "s/^$before_recording: //" <<<"$said")"
            clear_need "$need" "$out" "$named"
            log=$(run_stage "$out")
            rc=$?
        fi
        ((rc == 0)) || fail "$need: the run with the cause gone exited $rc: $(tail -n 1 <<<"$log")"
        [[ $(history_rows) == $((rows_before + 1)) ]] || fail "$need: no history row after the run"
        for f in "${set_names[@]:0:5}"; do
            [[ -f $out/$f ]] || fail "$need: $f missing after the run"
        done
        [[ $(set_digest "$out") != "$set_before" ]] || fail "$need: the new set is not in place"
        [[ -e $out/.edi060-handover ]] && fail "$need: the hidden folder stays: $(ls -A "$out/.edi060-handover")"
        [[ -e $out/.edi060-probe-999999-0 ]] && fail "$need: the dead probe stays"
        [[ -e $work/home/EDI_DATA_060/EDITEMP.LCK ]] && fail "$need: EDITEMP.LCK stays"
        ((failures == failed_before)) && echo "ok: $need (exit $rc)"
    done
fi

# ---- An input folder the clerk's account cannot write, run as that account ----

if part account; then
    # The clerk's account is nobody here: its own clinic and component folder, and an input folder of
    # root's (the EDI client's) beside a hidden folder a killed run of that account left.
    if ((EUID == 0)) && command -v setpriv >/dev/null; then
        chmod 711 "$work"
        mkdir -p "$work/account"
        cp -a "$work/clinic" "$work/account/clinic"
        cp -a "$work/home" "$work/account/home"
        rm -f "$work/account/home/EDI_DATA_060/EDITEMP.LCK"
        chown -R 65534:65534 "$work/account"
        cp -a "$work/earlier" "$work/account-input"
        for f in "${set_names[@]}"; do rm -f "$work/account-input/$f"; done
        mkdir -m 700 -p "$work/account-input/.edi060-handover/new"
        chown -R 65534:65534 "$work/account-input/.edi060-handover"
        chmod 755 "$work/account-input"
        as_account() {
            setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/account" "$@"
        }
        account_rows() {
            sqlite3 "$work/account/clinic/edihistory.db" \
                "SELECT COUNT(*) FROM EDIHistory WHERE YearNum=$year AND MonthNum=$month"
        }
        if as_account test -x "$stage"; then
            failed_before=$failures
            label="an input folder the clerk's account cannot write"
            rows_before=$(account_rows)
            dbs_before=$(claim_databases "$work/account/home")
            log=$(as_account "$stage" --clinic "$work/account/clinic" --home "$work/account/home" \
                --year $year --month $month --files "$work/account-input" 2>&1)
            rc=$?
            said=$(grep -E "$before_recording" <<<"$log")
            ((rc != 0)) || fail "$label: exited 0"
            [[ -n $said ]] || fail "$label: not stopped by the check: $(tail -n 1 <<<"$log")"
            [[ $(grep -oF -- "$work/account-input" <<<"$said" | wc -l) == 1 ]] ||
                fail "$label: the input folder is not named once: $said"
            [[ $(account_rows) == "$rows_before" ]] || fail "$label: a history row was added"
            [[ $(claim_databases "$work/account/home") == "$dbs_before" ]] ||
                fail "$label: a claim database was written"
            # The account given the folder, the next run hands over a whole set.
            chown 65534:65534 "$work/account-input"
            log=$(as_account "$stage" --clinic "$work/account/clinic" --home "$work/account/home" \
                --year $year --month $month --files "$work/account-input" 2>&1)
            rc=$?
            ((rc == 0)) || fail "$label: the run with the cause gone exited $rc: $(tail -n 1 <<<"$log")"
            [[ $(account_rows) == $((rows_before + 1)) ]] || fail "$label: no history row after the run"
            for f in "${set_names[@]:0:5}"; do
                [[ -f $work/account-input/$f ]] || fail "$label: $f missing after the run"
            done
            ((failures == failed_before)) && echo "ok: $label" &&
                echo "   told: $(sed -E "s/^edi060-stage: $before_recording: //" <<<"$said")"
        else
            skip "an input folder the clerk's account cannot write (nobody cannot run $stage)"
        fi
    else
        skip "an input folder the clerk's account cannot write (needs root and setpriv)"
    fi
fi

# ---- Room for everything written after the claim is recorded ----

if part room; then
    # The claim databases of a component folder, through an administrator's link too.
    room_databases() { # home
        find "$1/EDI_DATA_060/" -maxdepth 1 -name '[0-9]*.MDB' 2>/dev/null | wc -l
    }
    # The run refused: no history row, no claim database, the earlier set as it was (rows_before,
    # dbs_before and set_before taken before it).
    nothing_recorded() { # label out home
        [[ $(history_rows) == "$rows_before" ]] || fail "$1: a history row was added"
        [[ $(room_databases "$3") == "$dbs_before" ]] || fail "$1: a claim database was written"
        [[ $(set_digest "$2") == "$set_before" ]] || fail "$1: the earlier set changed"
    }
    # The next run, with the room made (as what says), hands over a whole set.
    handed_over_next() { # label out home what
        log=$(run_stage "$2" "$3")
        rc=$?
        ((rc == 0)) || fail "$1: the run with $4 exited $rc: $(tail -n 1 <<<"$log")"
        [[ $(history_rows) == $((rows_before + 1)) ]] || fail "$1: no history row after the run"
        [[ $(room_databases "$3") == $((dbs_before + 1)) ]] || fail "$1: no claim database after the run"
        for f in "${set_names[@]:0:5}"; do
            [[ -f $2/$f ]] || fail "$1: $f missing after the run"
        done
        [[ $(set_digest "$2") != "$set_before" ]] || fail "$1: the new set is not in place"
        [[ -e $2/.edi060-handover ]] && fail "$1: the hidden folder stays"
    }

    # The input folder and EDI_DATA_060 on one small disk (the set alone fits, the claim database beside
    # it does not), EDI_DATA_060 alone on it, the input folder alone on it, each reached through an
    # administrator's link with little room left: the run stops before recording, naming the folder(s),
    # what is needed and what is left; with the room made, the next run hands over a whole set.
    n=0
    for short in one-disk data input; do
        n=$((n + 1))
        label="room: $short"
        small=$work/room-disk$n
        if ! mount_small 8m "$small"; then
            skip "$label (no small disk can be mounted here)"
            continue
        fi
        out=$work/room$n
        home=$work/room-home$n
        cp -a "$work/earlier" "$out"
        cp -a "$work/home" "$home"
        rm -f "$home/EDI_DATA_060/EDITEMP.LCK" "$home"/EDI_DATA_060/[0-9]*.MDB
        data=$home/EDI_DATA_060
        if [[ $short != data ]]; then
            mkdir "$small/GEN_IN" && cp -a "$out/." "$small/GEN_IN/" && rm -rf "$out" &&
                ln -s "$small/GEN_IN" "$out"
        fi
        if [[ $short != input ]]; then
            mkdir "$small/EDI_DATA_060" && cp -a "$data/." "$small/EDI_DATA_060/" && rm -rf "$data" &&
                ln -s "$small/EDI_DATA_060" "$data"
        fi
        # 400 KiB: room for the month's claim files (about 220 KiB and the margin), not for its claim
        # database (about 390 KiB, more while it is made); 128 KiB: not for the claim files.
        left=$((400 * 1024))
        [[ $short == input ]] && left=$((128 * 1024))
        avail=$(df -B1 --output=avail "$small" | tail -n 1)
        dd if=/dev/zero of="$small/.filler" bs=4k count=$(((avail - left) / 4096)) status=none
        case $short in
        one-disk) what="청구 데이터베이스와 청구 파일에 약" named=("$data" "$out") ;;
        data) what="청구 데이터베이스에 약" named=("$data") ;;
        input) what="청구 파일에 약" named=("$out") ;;
        esac
        failed_before=$failures
        rows_before=$(history_rows)
        dbs_before=$(room_databases "$home")
        set_before=$(set_digest "$out")
        log=$(run_stage "$out" "$home")
        rc=$?
        said=$(grep -F "step CheckHandOver failed" <<<"$log")
        ((rc != 0)) || fail "$label: exited 0"
        [[ -n $said ]] || fail "$label: not stopped by the check: $(tail -n 1 <<<"$log")"
        grep -qF -- "디스크 공간이 부족합니다: $what " <<<"$said" || fail "$label: not told what needs the room: $said"
        for p in "${named[@]}"; do
            [[ $(grep -oF -- "$p" <<<"$said" | wc -l) == 1 ]] || fail "$label: $p is not named once: $said"
        done
        [[ $short != one-disk ]] && grep -qF -- "${named[0]}/" <<<"$said" && fail "$label: a folder inside it is named: $said"
        grep -qF -- "(No space left on device)" <<<"$said" || fail "$label: without the system's text: $said"
        if [[ $said =~ 약\ ([0-9]+)\ KB가\ 필요하지만\ ([0-9]+)\ KB만 ]]; then
            needed=${BASH_REMATCH[1]} had=${BASH_REMATCH[2]}
            ((needed > had)) || fail "$label: needs $needed KB, has $had KB"
            ((had >= left / 1024 - 64 && had <= left / 1024 + 64)) || fail "$label: told $had KB left, about $((left / 1024)) left"
        else
            fail "$label: no figures: $said"
        fi
        nothing_recorded "$label" "$out" "$home"
        echo "   told: ${said#edi060-stage: step CheckHandOver failed: }"
        # The room made, the next run hands over a whole set.
        rm -f "$small/.filler"
        handed_over_next "$label" "$out" "$home" "room made"
        ((failures == failed_before)) && echo "ok: $label (exit $rc)"
    done

    # The input folder on a disk full to the last byte, or with no, one or two free entries left:
    # too full for what the run makes there before it can count (its probe, the hidden folder, the
    # lock file). The run goes on to the count and is refused by it with the room it needs, those
    # among it, against what the disk had, who looks at what, and the input folder and EDI_DATA_060
    # listed the same before and after; with exactly the difference freed, the next run hands over
    # a whole set.
    n=0
    for short in bytes-0 entries-0 entries-1 entries-2; do
        n=$((n + 1))
        label="room: an input folder too full for its hidden folder, $short left"
        left=${short#*-}
        small=$work/full-disk$n
        if ! mount_with "$small" mount -t tmpfs -o size=2m,nr_inodes=64 tmpfs "$small"; then
            skip "$label (no small disk can be mounted here)"
            continue
        fi
        out=$work/full$n
        home=$work/full-home$n
        fresh_home "$home"
        mkdir "$small/GEN_IN" && cp -a "$work/earlier/." "$small/GEN_IN/" && ln -s "$small/GEN_IN" "$out"
        if [[ $short == bytes-* ]]; then
            dd if=/dev/zero of="$small/.filler" bs=4k status=none 2>/dev/null
            unit="KB" check="빈 공간을 확인하십시오."
            pattern="디스크 공간이 부족합니다: 청구 파일에 약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만 남아 있습니다"
        else
            fill_entries "$small" "$left"
            unit="entries" check="남은 파일 항목 수를 확인하십시오."
            pattern="디스크의 파일 항목이 부족합니다: 청구 파일에 파일과 폴더 ([0-9]+)개를 만들어야 하지만 ([0-9]+)개만 더 만들 수 있습니다"
        fi
        listing() { printf '%s | %s\n' "$(ls -A "$out/" | tr '\n' ' ')" "$(ls -A "$home/EDI_DATA_060/" | tr '\n' ' ')"; }
        failed_before=$failures
        listed_before=$(listing)
        rows_before=$(history_rows)
        dbs_before=$(room_databases "$home")
        set_before=$(set_digest "$out")
        log=$(run_stage "$out" "$home")
        rc=$?
        said=$(grep -F "step CheckHandOver failed" <<<"$log")
        ((rc == 1)) || fail "$label: exited $rc: $(tail -n 1 <<<"$log")"
        [[ -n $said ]] || fail "$label: not stopped by the check: $(tail -n 1 <<<"$log")"
        whole="edi060-stage: step CheckHandOver failed: $pattern: $out \(No space left on device\) 병원 전산 담당자가 이 폴더가 있는 디스크의 $check"
        if [[ $said =~ ^$whole$ ]]; then
            needed=${BASH_REMATCH[1]} had=${BASH_REMATCH[2]}
            ((had == left)) || fail "$label: told $had $unit left, $left were"
            ((needed > had)) || fail "$label: needs $needed $unit, has $had"
        else
            fail "$label: not the count's sentence: $said"
            needed=0 had=0
        fi
        [[ $(listing) == "$listed_before" ]] ||
            fail "$label: the folders changed: $listed_before -> $(listing)"
        nothing_recorded "$label" "$out" "$home"
        echo "   told: ${said#edi060-stage: step CheckHandOver failed: }"
        # Exactly the difference freed, the next run hands over a whole set.
        if [[ $short == bytes-* ]]; then
            truncate -s $(($(stat -c %s "$small/.filler") - (needed - had) * 1024)) "$small/.filler"
        else
            for ((i = 0; i < needed - had; i++)); do rm -f "$small/.entry-$i"; done
        fi
        handed_over_next "$label" "$out" "$home" "$((needed - had)) $unit freed"
        ((failures == failed_before)) && echo "ok: $label (exit $rc)"
    done
fi

# ---- Room in each disk's own units: a FAT disk's clusters, a disk's free entries ----

if part units; then
    units_databases() { # home
        find "$1/EDI_DATA_060/" -maxdepth 1 -name '[0-9]*.MDB' 2>/dev/null | wc -l
    }
    # One run with little left: refused before recording (outcome=refused, told=its cause) with no
    # history row, no claim database and the earlier set as it was, or a whole set with its history
    # row and claim database (outcome=handed). Never a history row without a set.
    run_short() { # label out home
        local rows_before dbs_before set_before log rc
        rows_before=$(history_rows)
        dbs_before=$(units_databases "$3")
        set_before=$(set_digest "$2")
        log=$(run_stage "$2" "$3")
        rc=$?
        told=
        if [[ $(history_rows) == "$rows_before" ]]; then
            outcome=refused
            told=$(grep -E -- "$before_recording" <<<"$log")
            ((rc != 0)) || fail "$1: exited 0 without a history row"
            [[ $(units_databases "$3") == "$dbs_before" ]] || fail "$1: a claim database was written"
            [[ $(set_digest "$2") == "$set_before" ]] || fail "$1: the earlier set changed"
        else
            outcome=handed
            ((rc == 0)) || fail "$1: recorded, then failed (exit $rc): $(tail -n 2 <<<"$log")"
            [[ $(history_rows) == $((rows_before + 1)) ]] || fail "$1: more than one history row"
            [[ $(units_databases "$3") == $((dbs_before + 1)) ]] || fail "$1: no claim database"
            for f in "${set_names[@]:0:5}"; do
                [[ -f $2/$f ]] || fail "$1: $f missing after the run"
            done
            [[ -e $2/.edi060-handover ]] && fail "$1: the hidden folder stays"
        fi
    }
    # An input folder on a FAT disk of 32 KiB clusters (512-byte sectors, 64 a cluster).
    label="units: FAT input folder of 32 KiB clusters"
    fat=$work/fat32k
    if command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null && [[ -e /dev/fuse ]] &&
        truncate -s 8M "$work/fat32k.img" &&
        mkfs.fat -S 512 -s 64 "$work/fat32k.img" >/dev/null 2>&1 &&
        mount_with "$fat" fusefat -o rw+ "$work/fat32k.img" "$fat"; then
        cluster=32768
        out=$work/units-fat
        home=$work/units-fat-home
        fresh_home "$home"
        mkdir "$fat/GEN_IN" && cp "$work/earlier"/* "$fat/GEN_IN/" && ln -s "$fat/GEN_IN" "$out"
        fill_fat() { # clusters left
            rm -f "$fat/.filler"
            local free
            free=$(($(stat -f -c '%a * %S' "$fat")))
            head -c $((free - $1 * cluster)) /dev/zero >"$fat/.filler"
        }
        failed_before=$failures
        # Enough for the tries before recording (the hidden folder, new/, old/, a probe), not for
        # the set.
        fill_fat 6
        run_short "$label, 6 clusters left" "$out" "$home"
        if [[ $outcome == refused && $told =~ 청구\ 파일에\ 약\ ([0-9]+)\ KB가\ 필요하지만\ ([0-9]+)\ KB만 ]]; then
            needed=${BASH_REMATCH[1]} had=${BASH_REMATCH[2]}
            ((needed * 1024 % cluster == 0)) || fail "$label: $needed KB is no whole number of clusters"
            [[ $(grep -oF -- "$out" <<<"$told" | wc -l) == 1 ]] || fail "$label: $out not named once: $told"
            echo "   told: ${told#edi060-stage: step CheckHandOver failed: }"
            # What the run takes before it looks (the hidden folder and its lock file) is what was
            # left less what it was told was left.
            threshold=$(((needed - had) * 1024 / cluster + 6))
            handed=0
            for ((left = threshold - 3; left <= threshold + 2; left++)); do
                fill_fat "$left"
                run_short "$label, $left clusters left" "$out" "$home"
                if ((left < threshold)); then
                    [[ $outcome == refused ]] || fail "$label: $left clusters left (of $threshold asked for) went through"
                    grep -qF "디스크 공간이 부족합니다: 청구 파일에 약 $needed KB" <<<"$told" ||
                        fail "$label, $left clusters left: not the check's refusal: $told"
                else
                    [[ $outcome == handed ]] || fail "$label: refused with $left clusters left: $told"
                    handed=$((handed + 1))
                fi
            done
            ((handed > 0)) || fail "$label: no run went through"
        else
            fail "$label: six clusters left, not refused by the check: $told"
        fi
        rm -f "$fat/.filler"
        ((failures == failed_before)) && echo "ok: $label (a threshold of $threshold clusters)"
    else
        skip "$label (no FAT disk can be mounted here)"
    fi

    # Bytes to spare and a handful of free entries (a tmpfs of few inodes) for the input folder,
    # EDI_DATA_060, or one disk for both, swept across the entries the run asks for.
    n=0
    for short in input data one-disk; do
        n=$((n + 1))
        label="units: few free entries, $short"
        disk=$work/entries-disk$n
        if ! mount_with "$disk" mount -t tmpfs -o size=8m,nr_inodes=256 tmpfs "$disk"; then
            skip "$label (no small disk can be mounted here)"
            continue
        fi
        out=$work/entries$n
        home=$work/entries-home$n
        cp -a "$work/earlier" "$out"
        fresh_home "$home"
        if [[ $short != data ]]; then
            mkdir "$disk/GEN_IN" && cp -a "$out/." "$disk/GEN_IN/" && rm -rf "$out" &&
                ln -s "$disk/GEN_IN" "$out"
        fi
        if [[ $short != input ]]; then
            mkdir "$disk/EDI_DATA_060" && cp -a "$home/EDI_DATA_060/." "$disk/EDI_DATA_060/" &&
                rm -rf "$home/EDI_DATA_060" && ln -s "$disk/EDI_DATA_060" "$home/EDI_DATA_060"
        fi
        case $short in
        input) lefts=(6 9 10 11 20) what="청구 파일에" named=$out ;;
        data) lefts=(1 2 3 4 6 20) what="청구 데이터베이스에" named=$home/EDI_DATA_060 ;;
        one-disk) lefts=(6 10 11 12 13 20) what="청구 데이터베이스와 청구 파일에" named=$home/EDI_DATA_060 ;;
        esac
        failed_before=$failures
        counted=0 handed=0
        for left in "${lefts[@]}"; do
            fill_entries "$disk" "$left"
            run_short "$label, $left entries left" "$out" "$home"
            if [[ $outcome == handed ]]; then
                handed=$((handed + 1))
                continue
            fi
            ((handed == 0)) || fail "$label: refused with $left entries left, after a run with fewer went through: $told"
            if grep -qF "만들어야 하지만" <<<"$told"; then
                counted=$((counted + 1))
                grep -qF "디스크의 파일 항목이 부족합니다: $what 파일과 폴더 " <<<"$told" ||
                    fail "$label: not told what needs the entries: $told"
                [[ $(grep -oF -- "$named" <<<"$told" | wc -l) == 1 ]] || fail "$label: $named not named once: $told"
                echo "   told: ${told#edi060-stage: step CheckHandOver failed: }"
            fi
        done
        ((counted > 0)) || fail "$label: no run was refused by the count of entries"
        ((handed > 0)) || fail "$label: no run went through"
        rm -f "$disk"/.entry-*
        ((failures == failed_before)) && echo "ok: $label ($counted refused by the count, $handed handed over)"
    done
fi

# ---- The causes in the clerk's words ----

if part words; then
    # Whether a cause holds English before its first bracket once names are taken out.
    english_before_system_text() { # text names...
        local text=$1 n
        shift
        for n in "$@" KTEDI EDI_DATA_060 EDITEMP.LCK SAM; do text=${text//"$n"/}; done
        text=$(sed -E 's/K0[0-9.]+//g' <<<"$text")
        grep -qE '[A-Za-z]{2,}' <<<"${text%% (*}"
    }

    cp -a "$work/home" "$work/home-append"
    rm -f "$work/home-append/EDI_DATA_060/EDITEMP.LCK"
    if set_attribute +a "$work/home-append/EDI_DATA_060"; then
        cp -a "$work/earlier" "$work/append"
        rows_before=$(history_rows)
        log=$(run_stage "$work/append" "$work/home-append")
        rc=$?
        said=$(grep -F "추가 전용" <<<"$log")
        failed_before=$failures
        ((rc == 2)) || fail "append-only EDI_DATA_060: exited $rc: $(tail -n 1 <<<"$log")"
        [[ -n $said ]] || fail "append-only EDI_DATA_060: not told: $(tail -n 1 <<<"$log")"
        grep -qiE "QLockFile|lock file" <<<"$log" && fail "append-only EDI_DATA_060: Qt's own text: $log"
        english_before_system_text "${said#edi060-stage: }" "$work/home-append/EDI_DATA_060" &&
            fail "append-only EDI_DATA_060: English before the system's text: $said"
        [[ $(history_rows) == "$rows_before" ]] || fail "append-only EDI_DATA_060: a history row"
        chattr -a "$work/home-append/EDI_DATA_060"
        ((failures == failed_before)) && echo "ok: append-only EDI_DATA_060 (exit $rc)" &&
            echo "   told: ${said#edi060-stage: }"
    else
        skip "append-only EDI_DATA_060 (chattr +a is refused here)"
    fi

    # A claim file the dictionary cannot lay out: the claim is recorded, nothing handed over.
    cp -a "$work/home" "$work/home-dict"
    rm -f "$work/home-dict/EDI_DATA_060/EDITEMP.LCK"
    sqlite3 "$work/home-dict/EDIDICT060.MDB" "UPDATE K0203 SET FD_Name = 'NoColumn' WHERE FD_Order = 1" ||
        fail "cannot spoil the dictionary"
    cp -a "$work/earlier" "$work/after-history"
    set_before=$(set_digest "$work/after-history")
    rows_before=$(history_rows)
    log=$(run_stage "$work/after-history" "$work/home-dict")
    rc=$?
    failed_before=$failures
    said=$(grep -F "step SamFileSet::WriteSet failed" <<<"$log")
    said=${said#edi060-stage: step SamFileSet::WriteSet failed: }
    ((rc == 1)) || fail "after the history row: exited $rc: $(tail -n 1 <<<"$log")"
    [[ $(grep -o "K020.3" <<<"$said" | wc -l) == 1 ]] || fail "after the history row: K020.3 not named once: $said"
    grep -qF "청구 이력에는 이번 청구(청구번호 " <<<"$log" || fail "after the history row: the recorded claim is not named"
    grep -qF "아무것도 넘기지 않았습니다" <<<"$log" || fail "after the history row: not told that nothing was handed over"
    [[ $(history_rows) == $((rows_before + 1)) ]] || fail "after the history row: no history row"
    [[ $(set_digest "$work/after-history") == "$set_before" ]] || fail "after the history row: the earlier set changed"
    ((failures == failed_before)) && echo "ok: a claim file that cannot be made after the history row (exit $rc)" &&
        echo "   told: $said / $(grep -F "청구 이력에는" <<<"$log")"
fi

# ---- Two component folders, one input folder, at the same moment ----

if part pairs; then
    for side in a b; do
        cp -a "$work/clinic" "$work/clinic-$side"
        cp -a "$work/home" "$work/home-$side"
        rm -f "$work/home-$side/EDI_DATA_060/EDITEMP.LCK"
    done
    side_rows() { # side
        sqlite3 "$work/clinic-$1/edihistory.db" \
            "SELECT COUNT(*) FROM EDIHistory WHERE YearNum=$year AND MonthNum=$month"
    }
    cp -a "$work/earlier" "$work/shared"
    failed_before=$failures
    refused=0
    for pair in 1 2 3 4 5; do
        declare -A before=([a]=$(side_rows a) [b]=$(side_rows b))
        for side in a b; do
            "$stage" --clinic "$work/clinic-$side" --home "$work/home-$side" --year $year \
                --month $month --files "$work/shared" >"$work/pair-$side.log" 2>&1 &
            eval "pid_$side=\$!"
            started "$!"
        done
        wait "$pid_a"; rc_a=$?
        wait "$pid_b"; rc_b=$?
        for side in a b; do
            rc=rc_$side
            added=$(($(side_rows $side) - before[$side]))
            if ((${!rc} == 0)); then
                ((added == 1)) || fail "pair $pair, side $side: handed over with $added history rows"
            else
                grep -qE "$before_recording" "$work/pair-$side.log" ||
                    fail "pair $pair, side $side: failed after recording: $(tail -n 2 "$work/pair-$side.log")"
                ((added == 0)) || fail "pair $pair, side $side: refused with a history row added"
                refused=$((refused + 1))
            fi
        done
        ((rc_a == 0 || rc_b == 0)) || fail "pair $pair: neither side handed over"
        for f in "${set_names[@]:0:5}"; do
            [[ -f $work/shared/$f ]] || fail "pair $pair: $f missing"
        done
    done
    ((failures == failed_before)) &&
        echo "ok: two component folders handing over at the same moment ($refused of 10 runs refused before recording)"
fi

# ---- A component folder on a disk that keeps no modes, or that loses what is appended ----

if part home_modes; then
    # The component folder holds MAININIT.INI alone at first and answers every mode change with
    # ENOSYS (--keep-no-modes), as a FAT disk through FUSE does: the template, the dictionary,
    # EDITEMP.MDB and a claim database a run are made there with the mode the disk gives, run after
    # run. A FAT image through fusefat cannot stand in for it: fusefat loses what is appended to a
    # file it has had closed, so SQLite's databases there would come out damaged; such a disk is
    # refused below.
    runs=${STAGE_HOME_RUNS:-3}
    home=$work/home-without-modes
    out=$work/out-without-modes
    mkdir "$home" && cp "$work/home/MAININIT.INI" "$home/"
    cp -a "$work/earlier" "$out"
    for ((run = 1; run <= runs; run++)); do
        label="component folder without modes: run $run of $runs"
        failed_before=$failures
        rows_before=$(history_rows)
        dbs_before=$(claim_databases "$home")
        log=$("$stage" --clinic "$work/clinic" --home "$home" --year $year --month $month \
            --files "$out" --keep-no-modes "$home" 2>&1)
        rc=$?
        ((rc == 0)) || fail "$label: exited $rc: $(tail -n 2 <<<"$log")"
        [[ $(history_rows) == $((rows_before + 1)) ]] || fail "$label: no history row"
        [[ $(claim_databases "$home") == $((dbs_before + 1)) ]] || fail "$label: no claim database"
        newest=$(find "$home/EDI_DATA_060" -maxdepth 1 -name '[0-9]*.MDB' -printf '%f\n' | sort | tail -n 1)
        for db in "$home/EDISTRCT060.MDB" "$home/EDIDICT060.MDB" "$home/EDI_DATA_060/EDITEMP.MDB" \
            "$home/EDI_DATA_060/$newest"; do
            [[ $(sqlite3 -readonly "$db" "PRAGMA quick_check" 2>&1) == ok ]] || fail "$label: $db is not sound"
        done
        for f in "${set_names[@]:0:5}"; do
            [[ -f $out/$f && ! -L $out/$f && -s $out/$f ]] || fail "$label: $f is missing"
        done
        grep -qF "${newest:0:10}" "$out/H010" || fail "$label: H010 is not the claim ${newest:0:10}'s"
        left=$(find "$home" "$out" -name '*.part' -o -name '.edi060-probe-*' -o -name '*.making*')
        [[ -z $left ]] || fail "$label: left behind: $left"
        ((failures == failed_before)) && echo "ok: $label (claim ${newest:0:10})"
    done

    # A component folder or EDI_DATA_060 on a disk that loses what is appended: a FAT16 image
    # through fusefat, under its own name, through a link to it named fatfs and with
    # -o subtype=vfat, as the component folder and as EDI_DATA_060 alone (an administrator's link
    # to a folder there): the run stops at its start naming the folder and the disk as the mount
    # table names it, with no history row, the earlier set as it was, and nothing made or left on
    # that disk (no template, dictionary, EDI_DATA_060, lock file or probe).
    if command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null && [[ -e /dev/fuse ]]; then
        ln -s "$(command -v fusefat)" "$work/fatfs"
        for kind in fusefat fatfs vfat; do
            for where in home data; do
                label="a disk that loses what is appended (fuse.$kind) holding the"
                [[ $where == home ]] && label+=" component folder" || label+=" EDI_DATA_060 alone"
                failed_before=$failures
                disk=$work/appends-$kind-$where
                case $kind in
                fusefat) mounting=(fusefat -o rw+) ;;
                fatfs) mounting=("$work/fatfs" -o rw+) ;;
                vfat) mounting=(fusefat -o rw+ -o subtype=vfat) ;;
                esac
                if ! truncate -s 32M "$disk.img" || ! mkfs.vfat -F 16 "$disk.img" >/dev/null 2>&1 ||
                    ! mount_with "$disk" "${mounting[@]}" "$disk.img" "$disk"; then
                    skip "$label: the FAT image cannot be mounted"
                    continue
                fi
                if [[ $where == home ]]; then
                    home=$disk
                    cp "$work/home/MAININIT.INI" "$home/"
                    refused=$home
                else
                    home=$work/appends-$kind-data-home
                    mkdir "$home" && cp "$work/home/MAININIT.INI" "$home/"
                    mkdir "$disk/EDI_DATA_060" && ln -s "$disk/EDI_DATA_060" "$home/EDI_DATA_060"
                    refused=$home/EDI_DATA_060
                fi
                out=$work/appends-$kind-$where-out
                cp -a "$work/earlier" "$out"
                earlier=$(set_digest "$out")
                on_disk=$(cd "$disk" && find . | sort)
                rows_before=$(history_rows)
                log=$("$stage" --clinic "$work/clinic" --home "$home" --year $year --month $month \
                    --files "$out" 2>&1)
                rc=$?
                ((rc != 0)) || fail "$label: the run went through"
                grep -qF "이 폴더가 있는 디스크(fuse.$kind)는 파일 끝에 덧붙인 내용을 잃어" <<<"$log" ||
                    fail "$label: not told why: $(tail -n 2 <<<"$log")"
                grep -qF "다시 진행하십시오: $refused" <<<"$log" || fail "$label: $refused not named: $log"
                [[ $(history_rows) == "$rows_before" ]] || fail "$label: recorded"
                [[ $(set_digest "$out") == "$earlier" ]] || fail "$label: the earlier set changed"
                [[ $(cd "$disk" && find . | sort) == "$on_disk" ]] ||
                    fail "$label: made on that disk: $(cd "$disk" && find . | sort | tr '\n' ' ')"
                ((failures == failed_before)) && echo "ok: $label refused before anything is made"
            done
        done
    else
        skip "a disk that loses what is appended: no fusefat, mkfs.vfat or /dev/fuse"
    fi
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks held"
