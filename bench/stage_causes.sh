#!/usr/bin/env bash
# The causes edi060-stage names when the machine stops a run, on a small sample clinic.
#
#   bash bench/stage_causes.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample. Each case plants one fault and
# checks the exit code, that the output names the cause (and not "another window or program"
# unless a live program holds the claim work lock), that what stood in the way is left as it was
# (nothing set aside, followed or removed), and that no claim file and no history row was made:
#   - the claim work lock: a live holder of its native lock (exit 3); EDI_DATA_060 read-only, a
#     file in its place, a folder, a FIFO or a link at EDITEMP.LCK (exit 2);
#   - the template EDISTRCT060.MDB and the dictionary EDIDICT060.MDB held by another program's
#     write transaction (exit 2, "in use", not set aside);
#   - a FIFO at the journal of the template, the dictionary, EDITEMP.MDB or a claim database's
#     working file or of master.db (exit 2), named and left standing;
#   - EDI_DATA_060 an administrator's link to a folder other accounts can write (exit 2, the
#     folder and its permissions named, the permissions left as they were);
#   - the claim history read-only or damaged (exit 1, naming edihistory.db and the driver's text),
#     or its next serial taken by another run meanwhile (exit 1, in the claim wizard's words);
#   - a full disk under the output folder (exit 1, the room the claim files need against what the
#     disk has, and who looks at it; nothing recorded, since the room is counted first).
# Read-only places use the immutable attribute (root ignores permission bits) and the full disk a
# small tmpfs: cases that cannot be set up here are reported as skipped.
# Exit 0 when every check held, 1 when one failed, 77 when sqlite3 is missing (skipped).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

year=2005
month=3
busy="다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다."

"$sample" --out "$work/clinic" --patients 20 --seed 11 --maininit "$work/home" >/dev/null ||
    { echo "cannot make the sample clinic"; exit 1; }
# A first run makes the template, the dictionary and EDI_DATA_060 of the component folder.
"$stage" --clinic "$work/clinic" --home "$work/home" --year $year --month $month \
    --files "$work/out-first" >/dev/null 2>&1 || { echo "the first run failed"; exit 1; }

history_rows() { # clinic folder
    sqlite3 "$1/edihistory.db" "SELECT COUNT(*) FROM EDIHistory" 2>/dev/null || echo "?"
}

# A fresh copy of the clinic and the component folder for one case: $case_clinic, $case_home,
# $case_out.
fresh() {
    local dir
    dir=$(mktemp -d "$work/case.XXXX")
    cp -r "$work/clinic" "$dir/clinic"
    cp -r "$work/home" "$dir/home"
    rm -f "$dir/home/EDI_DATA_060/EDITEMP.LCK"
    case_clinic=$dir/clinic
    case_home=$dir/home
    case_out=$dir/out
    mkdir -p "$case_out"
}

# Makes a place that root cannot write; false when the file system does not allow it.
make_immutable() {
    set_attribute +i "$1" || return 1
    ! touch "$1/.probe" 2>/dev/null || { rm -f "$1/.probe"; return 1; }
}

# Runs the stage on the case and checks its exit code, the text it names, that it does not
# speak of another window (unless expected) and that nothing was handed over or recorded; its
# output stays in last_log.
check_run() { # label expected-exit expected-text [recorded]
    local before after log rc
    before=$(history_rows "$case_clinic")
    log=$(timeout 120 "$stage" --clinic "$case_clinic" --home "$case_home" --year $year \
        --month $month --files "$case_out" 2>&1)
    rc=$?
    last_log=$log
    after=$(history_rows "$case_clinic")
    ((rc == $2)) || fail "$1: exited $rc, not $2: $(tail -n 2 <<<"$log")"
    grep -qF -- "$3" <<<"$log" || fail "$1: output does not name '$3': $(tail -n 2 <<<"$log")"
    if [[ $3 != "$busy" ]] && grep -qF -- "$busy" <<<"$log"; then
        fail "$1: told as another window at work"
    fi
    [[ -z $(ls -A "$case_out" 2>/dev/null | grep -v '^\.edi060-handover$\|^\.filler$') ]] ||
        fail "$1: claim files written: $(ls -A "$case_out")"
    # A run that fails at the hand-over itself has written its history row and claim database
    # before (the order of the run's writes); "recorded" says so.
    [[ ${4:-} == recorded || $before == "$after" ]] || fail "$1: history rows $before -> $after"
    [[ -z $(find "$case_home" -name '*.damaged-*') ]] ||
        fail "$1: set aside: $(find "$case_home" -name '*.damaged-*')"
    echo "ok: $1 (exit $rc)"
}

# ---- The claim work lock ----

if part lock; then
    fresh
    # A live holder holds the lock file's native lock (as the module's lock does); a lock naming a live
    # process that holds none has no holder and is taken over.
    hold_lock "$case_home/EDI_DATA_060/EDITEMP.LCK"
    check_run "lock held by a live program" 3 "$busy"
    end_family "$holder"

    fresh
    if make_immutable "$case_home/EDI_DATA_060"; then
        check_run "EDI_DATA_060 read-only" 2 "권한이 없습니다: $case_home/EDI_DATA_060"
        chattr -i "$case_home/EDI_DATA_060"
    else
        skip "EDI_DATA_060 read-only (no immutable attribute here)"
    fi

    fresh
    rm -rf "$case_home/EDI_DATA_060"
    echo "not a folder" >"$case_home/EDI_DATA_060"
    check_run "a file in place of EDI_DATA_060" 2 "$case_home/EDI_DATA_060에 모듈이 만들지 않은 파일"
    [[ $(cat "$case_home/EDI_DATA_060") == "not a folder" ]] || fail "the file in place was changed"

    fresh
    mkdir -p "$case_home/EDI_DATA_060/EDITEMP.LCK/inside"
    check_run "a folder at EDITEMP.LCK" 2 "EDITEMP.LCK에 모듈이 만들지 않은 폴더"
    [[ -d $case_home/EDI_DATA_060/EDITEMP.LCK/inside ]] || fail "the folder at EDITEMP.LCK was changed"

    fresh
    mkfifo "$case_home/EDI_DATA_060/EDITEMP.LCK"
    check_run "a FIFO at EDITEMP.LCK" 2 "EDITEMP.LCK에 모듈이 만들지 않은 FIFO"
    [[ -p $case_home/EDI_DATA_060/EDITEMP.LCK ]] || fail "the FIFO at EDITEMP.LCK was changed"

    fresh
    echo "a clerk's file" >"$work/elsewhere.txt"
    ln -s "$work/elsewhere.txt" "$case_home/EDI_DATA_060/EDITEMP.LCK"
    check_run "a link at EDITEMP.LCK" 2 "EDITEMP.LCK에 모듈이 만들지 않은 심볼릭 링크"
    [[ -L $case_home/EDI_DATA_060/EDITEMP.LCK && $(cat "$work/elsewhere.txt") == "a clerk's file" ]] ||
        fail "the link at EDITEMP.LCK or its target was changed"
fi

# ---- The template and the dictionary held by another program ----

if part held; then
    for file in EDISTRCT060.MDB EDIDICT060.MDB; do
        fresh
        before=$(sha256sum <"$case_home/$file")
        hold_database "$case_home/$file" sqlite_master
        check_run "$file held by another program" 2 "$case_home/$file 파일을 다른 프로그램이 사용하고 있습니다"
        end_family "$holder"
        [[ $(sha256sum <"$case_home/$file") == "$before" ]] || fail "$file was changed"
    done
fi

# ---- What is no file where a database or its journal belongs ----

if part fifos; then
    # A FIFO beside a database keeps SQLite's first read waiting for ever: each is refused at once,
    # named, and left standing, with nothing recorded.
    for place in EDISTRCT060.MDB-journal EDIDICT060.MDB-journal EDI_DATA_060/EDITEMP.MDB-journal \
        EDI_DATA_060/EDITEMP.MDB-wal EDI_DATA_060/.2005030002BOHUMWON.MDB.making-journal; do
        fresh
        mkfifo "$case_home/$place"
        check_run "a FIFO at $place" 2 "$case_home/$place 자리에 일반 파일이 아닌 것(FIFO)"
        [[ -p $case_home/$place ]] || fail "the FIFO at $place was changed"
    done

    fresh
    mkfifo "$case_clinic/master.db-journal"
    check_run "a FIFO at master.db-journal" 2 "$case_clinic/master.db-journal 자리에 일반 파일이 아닌 것(FIFO)"
    [[ -p $case_clinic/master.db-journal ]] || fail "the FIFO at master.db-journal was changed"

    # A link at a journal's name would take SQLite's writes wherever it leads: whichever
    # database's journal it stands at, the run stops in the same words, and the link and the file
    # it leads to stay as they were.
    for place in EDI_DATA_060/EDITEMP.MDB-journal EDI_DATA_060/2005030001BOHUMWON.MDB-journal \
        EDI_DATA_060/.2005030002BOHUMWON.MDB.making-wal clinic/edihistory.db-journal; do
        fresh
        echo "a neighbour's letter" >"$work/letter.txt"
        at=$case_home/$place
        [[ $place == clinic/* ]] && at=$case_clinic/${place#clinic/}
        ln -s "$work/letter.txt" "$at"
        check_run "a link at $place" 2 "$at 자리에 일반 파일이 아닌 것(심볼릭 링크)"
        [[ -L $at && $(readlink "$at") == "$work/letter.txt" ]] || fail "the link at $place was changed"
        [[ $(cat "$work/letter.txt") == "a neighbour's letter" ]] ||
            fail "the file the link at $place leads to was changed"
    done
fi

# ---- A folder other accounts can write ----

if part shared; then
    # A real folder of the clerk's is made hers alone; a link an administrator made is used as it
    # stands, and a folder it leads to that others can write stops the run.
    fresh
    mv "$case_home/EDI_DATA_060" "$case_home/shared"
    chmod 0777 "$case_home/shared"
    ln -s "$case_home/shared" "$case_home/EDI_DATA_060"
    check_run "EDI_DATA_060 a link to a folder written by others" 2 "다른 계정도 쓸 수 있는 폴더여서 청구 작업을 시작하지 않았습니다. 이 계정과 root만 쓸 수 있게 폴더의 권한을 고치십시오: $case_home/EDI_DATA_060 (drwxrwxrwx"
    [[ $(stat -c %a "$case_home/shared") == 777 ]] || fail "the folder's permissions were changed"
fi

# ---- The claim history ----

if part history; then
    fresh
    if set_attribute +i "$case_clinic/edihistory.db"; then
        check_run "edihistory.db read-only" 1 "step EH_AppendHistory failed: 쓰기 또는 읽기 권한이 없습니다: $case_clinic/edihistory.db"
        chattr -i "$case_clinic/edihistory.db"
    else
        skip "edihistory.db read-only (no immutable attribute here)"
    fi

    fresh
    head -c 8192 /dev/zero | tr '\0' 'x' >"$case_clinic/edihistory.db"
    check_run "edihistory.db damaged" 1 "step EH_GetNextSerialKey failed: edihistory.db: file is not a database"

    # Another run for the same clinic (from another component folder) records serial 2 between
    # this run's reading of the next serial and its own row: told as the claim wizard tells it.
    fresh
    sqlite3 "$case_clinic/edihistory.db" "CREATE TRIGGER other_run BEFORE INSERT ON EDIHistory
        WHEN NOT EXISTS (SELECT 1 FROM EDIHistory WHERE YearNum=NEW.YearNum AND
        MonthNum=NEW.MonthNum AND SerialKey=NEW.SerialKey) BEGIN INSERT INTO EDIHistory (YearNum,
        MonthNum, SerialKey, InsuType, CheongGuType, BalSong, JeobSu, SimKyeol) VALUES
        (NEW.YearNum, NEW.MonthNum, NEW.SerialKey, 1, 0, 0, 0, 0); END;"
    check_run "a serial taken meanwhile" 1 "step EH_AppendHistory failed: 다른 컴퓨터에서 같은 달의 청구서 일련번호 2을(를) 먼저 사용했습니다. 청구용 파일 생성 작업을 다시 진행하십시오. 원인: edihistory.db: UNIQUE constraint failed"
fi

# ---- A full disk ----

if part disk; then
    fresh
    if mount_small 1m "$case_out"; then
        head -c 2m /dev/zero >"$case_out/.filler" 2>/dev/null
        check_run "a full disk under the output folder" 1 "KB만 남아 있습니다: $case_out (No space left on device) 병원 전산 담당자가 이 폴더가 있는 디스크의 빈 공간을 확인하십시오."
        grep -qE "디스크 공간이 부족합니다: 청구 파일에 약 [0-9]+ KB가 필요하지만 0 KB만" <<<"$last_log" ||
            fail "a full disk under the output folder: no figures: $(tail -n 1 <<<"$last_log")"
    else
        skip "a full disk (no small file system can be mounted here)"
    fi
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks held"
