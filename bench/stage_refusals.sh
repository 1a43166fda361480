#!/usr/bin/env bash
# What edi060-stage --files refuses before it records a claim, on a small sample clinic.
#
#   bash bench/stage_refusals.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample. The script checks that:
#   - without MAININIT.INI, with one cut short to three lines of stray bytes, and with writer
#     data that the writer dialog refuses (an institution number of letters, a resident number
#     that is no resident number, no writer name), the run exits with its own code (10 for the
#     file, 11 for the writer data), says why in the wizard's words, and records nothing: no
#     history row, no claim database, no claim file;
#   - a month without statements exits 12 with "선택된 명세서가 한 건도 없습니다." and records
#     nothing;
#   - visits whose date is no date are listed on the error stream as the wizard lists them: one
#     such visit is listed and the rest of the month is claimed (exit 0); a clinic whose visit
#     dates are all stored in another form gets the list and exit 12, not an empty claim.
# Exit 0 when every check held, 1 when one failed, 77 when sqlite3 is missing (skipped).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"

year=2005
month=3

"$sample" --out "$work/clinic" --patients 40 --seed 11 --maininit "$work/home" >/dev/null ||
    { echo "cannot make the sample clinic"; exit 1; }
# The sample's MAININIT.INI: seven cp949 lines ended by CR LF.
good_ini="$work/MAININIT.good"
cp "$work/home/MAININIT.INI" "$good_ini"

history_rows() { # clinic folder
    sqlite3 "$1/edihistory.db" "SELECT COUNT(*) FROM EDIHistory"
}
claim_databases() { # component folder
    find "$1/EDI_DATA_060" -maxdepth 1 -name '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]BOH*' \
        2>/dev/null | wc -l
}
claim_files() { # output folder
    find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l
}

# MAININIT.INI with line $1 (1 to 7) replaced by $2, in cp949 with CR LF like the original.
ini_with_line() {
    local n=$1 text=$2
    LC_ALL=C awk -v n="$n" -v t="$text" 'BEGIN { RS = "\r\n"; ORS = "\r\n" }
        NR == n { print t; next } { print }' "$good_ini"
}

# One run on a copy of the clinic and the component folder: the exit code, the text that says
# why, and nothing recorded.
run_refused() { # label expected-exit expected-text clinic-dir [stage options]
    local label=$1 want=$2 text=$3 clinic=$4
    local before log rc
    before=$(history_rows "$clinic")
    log=$("$stage" --clinic "$clinic" --home "$work/home" --year $year --month $month \
        --files "$work/out" "${@:5}" 2>&1 >/dev/null)
    rc=$?
    ((rc == want)) || fail "$label: exited $rc, not $want: $(tail -n 3 <<<"$log")"
    grep -qF -- "$text" <<<"$log" || fail "$label: stderr does not say '$text': $(tail -n 3 <<<"$log")"
    [[ $(history_rows "$clinic") == "$before" ]] || fail "$label: a history row was added"
    [[ $(claim_databases "$work/home") == 0 ]] || fail "$label: a claim database was made"
    [[ $(claim_files "$work/out") == 0 ]] || fail "$label: claim files were written"
    echo "ok: $label (exit $rc)"
    printf '%s\n' "$log" >"$work/last.log"
}

# ---- The clinic identity ----

rm -f "$work/home/MAININIT.INI"
run_refused "no MAININIT.INI" 10 "환결 설정 내용이 바르지 않습니다." "$work/clinic"
[[ -e $work/home/EDI_DATA_060 ]] && fail "no MAININIT.INI: the component folder was set up"
# The file read is named with its full path, and what is wrong with it.
grep -qF -- "설정 파일이 없습니다: $work/home/MAININIT.INI" "$work/last.log" ||
    fail "no MAININIT.INI: the file is not named: $(tail -n 1 "$work/last.log")"

printf '\x81\xff\x00garbled\r\n\xfe\xfe\r\n\x01' >"$work/home/MAININIT.INI"
run_refused "garbled MAININIT.INI (three lines of stray bytes)" 10 \
    "환결 설정 내용이 바르지 않습니다." "$work/clinic"
grep -qF -- "설정 파일이 일곱 줄보다 짧습니다(3줄): $work/home/MAININIT.INI" "$work/last.log" ||
    fail "garbled MAININIT.INI: the file is not named: $(tail -n 1 "$work/last.log")"

ini_with_line 4 "ABCDEFGH" >"$work/home/MAININIT.INI"
run_refused "institution number of letters" 11 "요양기관번호가 바르지 않습니다." "$work/clinic"
ini_with_line 6 "1234" >"$work/home/MAININIT.INI"
run_refused "resident number that is none" 11 "작성자 주민등록번호 형식이 바르지 않습니다." \
    "$work/clinic"
ini_with_line 5 "   " >"$work/home/MAININIT.INI"
run_refused "no writer name" 11 "청구인 이름이 입력되지 않았습니다." "$work/clinic"

cp "$good_ini" "$work/home/MAININIT.INI"

# ---- The statements ----

run_refused "a month without statements" 12 "선택된 명세서가 한 건도 없습니다." "$work/clinic" \
    --year 2005 --month 7

# One visit whose date is no date: listed, and the rest of the month is claimed.
cp -r "$work/clinic" "$work/clinic-oneday"
visit=$(sqlite3 -separator ' ' "$work/clinic-oneday/master.db" \
    "SELECT Receipt_PK, Customer_PK, TxDate FROM Receipt WHERE TxDate LIKE '2005-03-%' \
     ORDER BY Receipt_PK LIMIT 1")
read -r receipt customer day <<<"$visit"
sqlite3 "$work/clinic-oneday/master.db" \
    "UPDATE Detail SET TxDate='2005-03-3x' WHERE Customer_PK=$customer AND TxDate='$day';
     UPDATE Receipt SET TxDate='2005-03-3x' WHERE Customer_PK=$customer AND TxDate='$day';" ||
    fail "cannot plant the visit date"
log=$("$stage" --clinic "$work/clinic-oneday" --home "$work/home" --year $year --month $month \
    --files "$work/out-oneday" 2>&1 >/dev/null)
rc=$?
((rc == 0)) || fail "one visit passed over: exited $rc: $(tail -n 3 <<<"$log")"
grep -qF "다음 진료 내역은 읽을 수 없어 청구서에 넣지 않았습니다." <<<"$log" ||
    fail "one visit passed over: not listed: $log"
grep -qF "(환자번호 $customer), 2005-03-3x: " <<<"$log" ||
    fail "one visit passed over: patient $customer not named: $log"
[[ $(claim_files "$work/out-oneday") == 5 ]] || fail "one visit passed over: no whole claim"
echo "ok: one visit passed over is listed and the rest claimed (exit $rc)"
rm -f "$work/home/EDI_DATA_060/"[0-9]*BOH*

# Every visit date stored in another form: all passed over, listed, and no empty claim.
cp -r "$work/clinic" "$work/clinic-otherform"
sqlite3 "$work/clinic-otherform/master.db" \
    "UPDATE Detail SET TxDate=TxDate || '.0'; UPDATE Receipt SET TxDate=TxDate || '.0';" ||
    fail "cannot plant the visit dates"
run_refused "every visit date in another form" 12 "선택된 명세서가 한 건도 없습니다." \
    "$work/clinic-otherform"
grep -qF "다음 진료 내역은 읽을 수 없어 청구서에 넣지 않았습니다." "$work/last.log" ||
    fail "every visit date in another form: the visits are not listed"
# The wizard names at most twenty visits and counts the rest.
listed=$(grep -c ': 진료일자가 올바른 날짜가 아닙니다.' "$work/last.log")
more=$(sed -n 's/.*외 \([0-9]*\)건$/\1/p' "$work/last.log")
((listed >= 1)) || fail "every visit date in another form: no visit listed"
[[ -z $more ]] || ((listed == 20)) || fail "every visit date in another form: $listed named before '외 $more건'"
echo "ok: every visit date in another form: $listed visits named, ${more:-0} more counted"

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks held"
