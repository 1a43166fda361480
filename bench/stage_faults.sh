#!/usr/bin/env bash
# Faults and kills of the claim-file hand-over of edi060-stage --files, on a small sample clinic.
#
#   bash bench/stage_faults.sh STAGE SAMPLE [KILLS]
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample. The script checks that:
#   - a locked master.db, a dropped column of Receipt, an empty prescription database, a fee
#     schedule without InsuPoint.PointCode, a template that refuses the statement money and a
#     claim work lock held by another program each make the run exit non-zero, naming the
#     failing step (or the busy lock), with no claim file written and no history row added;
#   - what a kill leaves behind never stops the next run: an empty or garbled EDITEMP.LCK or
#     hand-over lock (a run killed just after making it), a probe file, are planted on purpose and
#     the run hands over a whole set, leaving none of them;
#   - a run killed at a random moment (KILLS times, default 24) never leaves a mixed set in the
#     output folder: either none of the five claim files, or all five of one single claim (the
#     claim numbers inside the files agree), or, killed between the moves of a committed
#     hand-over, a half-moved set beside the journal that says "commit"; and the next run
#     completes any such hand-over and succeeds with a whole set of its own claim. Every
#     outcome a kill can have is one the checks accept: where it lands decides only which whole
#     set stands, never whether the script passes;
#   - --today is the writing date of H010, and a --today that is no date is refused before
#     anything is written.
# Exit 0 when every check held, 1 when one failed, 77 when sqlite3 is missing (skipped).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"
kills=${3:-24}

files=(H010 K020.1 K020.2 K020.3 K020.4)
year=2005
month=3

"$sample" --out "$work/clinic" --patients 40 --seed 11 --maininit "$work/home" >/dev/null ||
    { echo "cannot make the sample clinic"; exit 1; }

history_rows() { # clinic folder
    sqlite3 "$1/edihistory.db" "SELECT COUNT(*) FROM EDIHistory WHERE YearNum=$year AND MonthNum=$month"
}

# The distinct claim numbers inside one claim file: H010 carries it after the two form versions
# (bytes 7 to 16), the statement files at the start of every record.
claim_numbers() { # file
    local offset=0
    [[ $(basename "$1") == H010 ]] && offset=6
    LC_ALL=C awk -v off="$offset" '{ print substr($0, off + 1, 10) }' "$1" | sort -u
}

# Prints "none", "claim <number>", or why the folder holds no whole set.
set_state() { # folder
    local present=0 f
    for f in "${files[@]}"; do [[ -e $1/$f ]] && present=$((present + 1)); done
    if ((present == 0)); then
        echo none
        return
    fi
    if ((present != ${#files[@]})); then
        echo "partial set: $(cd "$1" && ls -A | tr '\n' ' ')"
        return
    fi
    local numbers
    numbers=$(for f in "${files[@]}"; do claim_numbers "$1/$f"; done | sort -u)
    if [[ $(wc -l <<<"$numbers") -ne 1 || ! $numbers =~ ^[0-9]{10}$ ]]; then
        echo "mixed claims: $(tr '\n' ' ' <<<"$numbers")"
        return
    fi
    echo "claim $numbers"
}

# One run that must succeed and leave exactly the whole set of its own claim.
run_whole() { # clinic out label [stage options]
    local log
    log=$("$stage" --clinic "$1" --home "$work/home" --year $year --month $month --files "$2" \
        "${@:4}" 2>&1)
    local rc=$?
    if ((rc != 0)); then
        fail "$3: run exited $rc: $(tail -n 2 <<<"$log")"
        return
    fi
    local made state
    made=$(sed -n 's|^claim database: .*/\([0-9]\{10\}\)BOH.*|\1|p' <<<"$log")
    state=$(set_state "$2")
    [[ $state == "claim $made" ]] || fail "$3: after a whole run the folder holds '$state', not claim $made"
    local extra
    # After a whole run only the set stands: the hidden working folder is gone with what a killed
    # run left in it, and so are probes and the claim work lock.
    extra=$(cd "$2" && ls -A | grep -vxF -e H010 -e K020.1 -e K020.2 -e K020.3 -e K020.4)
    [[ -z $extra ]] || fail "$3: left beside the claim files: $extra"
    extra=$(cd "$work/home/EDI_DATA_060" && ls -A | grep -E '^(EDITEMP\.LCK|\.edi060-probe-)')
    [[ -z $extra ]] || fail "$3: left in EDI_DATA_060: $extra"
}

# A run that must fail: non-zero exit naming what stopped it, nothing handed over, no history row.
run_refused() { # clinic out label expected-text [stage options]
    local before after log rc
    before=$(history_rows "$work/clinic")
    log=$("$stage" --clinic "$1" --home "$work/home" --year $year --month $month --files "$2" \
        "${@:5}" 2>&1)
    rc=$?
    after=$(history_rows "$work/clinic")
    ((rc != 0)) || fail "$3: exited 0"
    grep -qF -- "$4" <<<"$log" || fail "$3: output does not name '$4': $(tail -n 2 <<<"$log")"
    [[ $(set_state "$2") == none ]] || fail "$3: claim files written: $(set_state "$2")"
    [[ $before == "$after" ]] || fail "$3: history rows $before -> $after"
    echo "ok: $3 (exit $rc)"
}

# ---- Faults ----

if part faults; then
    # master.db locked by another program for the whole run.
    hold_database "$work/clinic/master.db" Receipt
    run_refused "$work/clinic" "$work/out-locked" "locked master.db" "step ET_MakeAlpha failed"
    end_family "$holder"

    # A column of Receipt dropped (in a copy of the clinic; the history stays in the original).
    cp -r "$work/clinic" "$work/clinic-dropped"
    sqlite3 "$work/clinic-dropped/master.db" "ALTER TABLE Receipt DROP COLUMN v_CalcuType" ||
        fail "cannot drop the column"
    before=$(history_rows "$work/clinic-dropped")
    log=$("$stage" --clinic "$work/clinic-dropped" --home "$work/home" --year $year --month $month \
        --files "$work/out-dropped" 2>&1)
    rc=$?
    ((rc != 0)) || fail "dropped column: exited 0"
    grep -qF "step ET_MakeAlpha failed" <<<"$log" || fail "dropped column: $(tail -n 2 <<<"$log")"
    [[ $(set_state "$work/out-dropped") == none ]] || fail "dropped column: claim files written"
    [[ $(history_rows "$work/clinic-dropped") == "$before" ]] || fail "dropped column: history row"
    echo "ok: dropped column (exit $rc)"

    # Faults planted in a copy of the clinic (or of the component folder): each run must stop at the
    # step named, with no claim file and no history row.
    run_fault() { # label expected-text sql-target sql   (sql-target: a file below the copy)
        local copy="$work/fault-$RANDOM"
        cp -r "$work/clinic" "$copy-clinic"
        cp -r "$work/home" "$copy-home"
        rm -f "$copy-home/EDI_DATA_060/EDITEMP.LCK"
        case $3 in
        empty:*) : >"$copy-clinic/${3#empty:}" ;;
        home:*) sqlite3 "$copy-home/${3#home:}" "$4" || fail "$1: cannot plant the fault" ;;
        *) sqlite3 "$copy-clinic/$3" "$4" || fail "$1: cannot plant the fault" ;;
        esac
        local before log rc
        before=$(history_rows "$copy-clinic")
        log=$("$stage" --clinic "$copy-clinic" --home "$copy-home" --year $year --month $month \
            --files "$copy-out" 2>&1)
        rc=$?
        ((rc != 0)) || fail "$1: exited 0"
        grep -qF -- "$2" <<<"$log" || fail "$1: output does not name '$2': $(tail -n 2 <<<"$log")"
        [[ $(set_state "$copy-out") == none ]] || fail "$1: claim files written"
        [[ $(history_rows "$copy-clinic") == "$before" ]] || fail "$1: history row added"
        echo "ok: $1 (exit $rc)"
    }
    run_fault "empty prescription database" "step ET_MakeGamma failed" empty:insuuspx.db
    run_fault "fee schedule without InsuPoint.PointCode" "step ET_MakeGamma failed" insupx.db \
        "DROP INDEX IX_InsuPoint_PointCode; ALTER TABLE InsuPoint DROP COLUMN PointCode"
    run_fault "statement money refused" "step EW_RefillK0201MoneySum failed" home:EDISTRCT060.MDB \
        "CREATE TRIGGER refuse BEFORE UPDATE ON K0201 BEGIN SELECT RAISE(ABORT, 'refused'); END"

    # The claim work lock held by another live program, through the lock file's native lock (a lock
    # naming a live process that holds none is taken over).
    mkdir -p "$work/home/EDI_DATA_060"
    hold_lock "$work/home/EDI_DATA_060/EDITEMP.LCK"
    run_refused "$work/clinic" "$work/out-busy" "claim work lock held elsewhere" \
        "다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다."
    rm -f "$work/home/EDI_DATA_060/EDITEMP.LCK"
    end_family "$holder"
fi

# ---- The writing date ----

if part date; then
    # H010 carries the writing date after the reference text (bytes 912 to 919 of its record).
    run_whole "$work/clinic" "$work/out-today" "run with --today" --today 2005-04-10
    written=$(LC_ALL=C cut -b 912-919 "$work/out-today/H010" 2>/dev/null)
    if [[ $written == 20050410 ]]; then
        echo "ok: --today is the writing date ($written)"
    else
        fail "--today 2005-04-10 wrote the date '$written'"
    fi
    run_refused "$work/clinic" "$work/out-baddate" "--today not a date" "--today takes a date" \
        --today 2005-02-30
fi

# ---- What a kill leaves behind ----

if part leftovers; then
    # Each one planted on purpose, so that no outcome depends on where a kill lands.
    run_whole "$work/clinic" "$work/out-left" "the set the planted leftovers start from"
    for left in empty-worklock garbled-worklock empty-handover-lock garbled-handover-lock \
        dead-handover-lock probes; do
        case $left in
        empty-worklock) : >"$work/home/EDI_DATA_060/EDITEMP.LCK" ;;
        garbled-worklock) printf '\001\002' >"$work/home/EDI_DATA_060/EDITEMP.LCK" ;;
        *-handover-lock)
            mkdir -m 700 -p "$work/out-left/.edi060-handover"
            case $left in
            empty*) : >"$work/out-left/.edi060-handover/lock" ;;
            garbled*) printf 'not a holder' >"$work/out-left/.edi060-handover/lock" ;;
            dead*) printf '999999\nedi060-stage\n%s\n' "$(hostname)" >"$work/out-left/.edi060-handover/lock" ;;
            esac ;;
        probes)
            mkdir -m 700 -p "$work/out-left/.edi060-handover/new"
            : >"$work/out-left/.edi060-probe-999999-0"
            : >"$work/out-left/.edi060-handover/.edi060-probe-999999"
            : >"$work/out-left/.edi060-handover/new/.edi060-probe-999999"
            : >"$work/home/EDI_DATA_060/.edi060-probe-999999-0" ;;
        esac
        failed_before=$failures
        run_whole "$work/clinic" "$work/out-left" "a run after $left"
        ((failures == failed_before)) && echo "ok: $left left behind"
    done
fi

# ---- Kills ----

if part kills; then
    out="$work/out"
    start=$(date +%s%N)
    run_whole "$work/clinic" "$out" "first run"
    whole_ms=$((($(date +%s%N) - start) / 1000000))
    echo "a whole run takes ${whole_ms} ms"

    for ((i = 1; i <= kills; i++)); do
        # Every other kill lands near the end of the run, where the claim files are handed over.
        if ((i % 2)); then
            delay_ms=$((RANDOM % (whole_ms + 1)))
        else
            delay_ms=$((whole_ms * 8 / 10 + RANDOM % (whole_ms * 3 / 10 + 1)))
        fi
        "$stage" --clinic "$work/clinic" --home "$work/home" --year $year --month $month \
            --files "$out" >/dev/null 2>&1 &
        pid=$!
        started "$pid"
        sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        state=$(set_state "$out")
        case $state in
        none | claim*) echo "kill $i after ${delay_ms} ms: $state" ;;
        *)
            # A kill between the moves of a committed hand-over leaves the set half moved, with the
            # journal that says so: the next run completes it before anything else (run_whole then
            # finds a whole set of its own claim). Without the journal a mixed set is a fault.
            if [[ -f $out/.edi060-handover/journal ]] && grep -qx commit "$out/.edi060-handover/journal"; then
                echo "kill $i after ${delay_ms} ms: cut short between the moves, journal kept: $state"
            else
                fail "kill $i after ${delay_ms} ms: $state"
            fi
            ;;
        esac
        run_whole "$work/clinic" "$out" "run after kill $i"
    done
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks held"
