# shellcheck shell=bash
# The common start of the bench scripts, sourced after `set -uo pipefail` (or -euo):
#
#   source stage_common.sh STAGE SAMPLE ...   the scripts that run edi060-stage on faults of the
#                                             machine: sets stage and sample and skips the script
#                                             (exit 77) when sqlite3 is missing;
#   source stage_common.sh --work-only        the timing scripts: the temporary folder alone.
#
# Either way it makes the temporary folder work and sees that the script leaves nothing behind on
# the machine however it ends: at its end, a failed check, or stopped (Ctrl+C, a kill, a closed
# terminal, a time limit). What the script plants it plants through these helpers, which write it
# into the undo list BEFORE doing it, so that a stop between the two never leaves it unlisted; the
# list is a file in work, so that what a helper run in a subshell ($(...)) plants is listed too:
#   mount_small SIZE FOLDER   mounts a small tmpfs disk on FOLDER;
#   mount_with FOLDER CMD...  mounts FOLDER by the command given (a disk image through FUSE, which
#                             ends its own process once the folder is unmounted);
#   set_attribute FLAGS PATH  chattr FLAGS PATH (+i immutable, +a append-only);
#   started PID               a background process, right after `&`;
#   hold_database DB TABLE    a database held by another program (its pid in holder), ended by
#                             end_family "$holder" as every other process of the script can be;
#   hold_lock FILE            a lock file held by a live program through its native lock (its pid
#                             in holder, ended the same way).
# The one trap on EXIT, INT, TERM and HUP ends every listed process and every process the script
# still has running below it, clears the attributes, unmounts the disks (and any other mount left
# below work) and only then removes work, tolerating what was listed and never done. Stopped by a
# signal, the script then dies of that signal, as its caller expects. A script killed outright
# (KILL) runs no trap: the undo list names its owner, and the next bench script that starts undoes
# the folders of owners that are gone.
#
# A script in parts (`if part NAME; then ... fi` under each heading) runs only the parts whose names
# match STAGE_PARTS, a pattern such as 'needs|words', when that is set: one part alone while working
# on it, or the part that plants what a test needs, without waiting for the others.
#
# For the test that stops the scripts at chosen moments: with BENCH_PAUSE_AFTER="KIND N" (KIND one
# of mount, attribute, process) the helper that does the Nth such thing writes KIND into the file
# BENCH_PAUSE_FILE once it is done and waits there until that file is removed.
#
# fail prints a failed check and counts it in failures; skip prints a check the machine cannot
# make and counts it in skips, turning the script's exit 0 into 77 (skipped). A script under
# `set -e` that a failed command stops names that command, its line and its status; the helpers
# here never stop one for a process or mount that went by itself meanwhile (a killed run's
# leftovers cleared by two scripts at once, a busy machine).

undo_list=

part() { # name
    [[ -z ${STAGE_PARTS:-} || $1 =~ ^(${STAGE_PARTS})$ ]]
}

# The pid and parent pid of every process on the machine, one pair a line (but the subshell that
# reads them).
all_processes() {
    local stat pid rest
    for stat in /proc/[0-9]*/stat; do
        read -r stat 2>/dev/null <"$stat" || continue
        pid=${stat%% *}
        [[ $pid == "$BASHPID" ]] && continue
        rest=${stat##*) } # the name in brackets may hold spaces
        rest=${rest#* }   # the state
        echo "$pid ${rest%% *}"
    done
}

# Whether a process lives (a zombie waiting for its parent counts as ended).
alive() { # pid
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}

# The start time of a process, so that a listed pid taken over by another process is left alone.
start_time() { # pid
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    read -ra stat <<<"$stat"
    echo "${stat[19]}"
}

# The mount points at or below a folder, the deepest first.
mounts_below() { # folder
    local point
    while read -r _ point _; do
        printf -v point '%b' "$point" # the table writes a space as \040
        if [[ $point == "$1" || $point == "$1"/* ]]; then echo "$point"; fi
    done </proc/self/mounts | LC_ALL=C sort -r
}

pause_point() { # kind
    [[ -n ${BENCH_PAUSE_AFTER:-} && -n ${BENCH_PAUSE_FILE:-} ]] || return 0
    local kind=${BENCH_PAUSE_AFTER% *} nth=${BENCH_PAUSE_AFTER##* }
    [[ $kind == "$1" ]] || return 0
    echo "$1" >>"$BENCH_PAUSE_FILE.seen"
    (($(grep -cx -- "$1" "$BENCH_PAUSE_FILE.seen") == nth)) || return 0
    echo "$1" >"$BENCH_PAUSE_FILE.new" && mv "$BENCH_PAUSE_FILE.new" "$BENCH_PAUSE_FILE"
    while [[ -e $BENCH_PAUSE_FILE ]]; do sleep 0.1; done
}

mount_with() { # folder command...
    mkdir -p "$1" || return 1
    printf 'mount\t%s\n' "$1" >>"$undo_list"
    "${@:2}" >/dev/null 2>&1 || return 1
    pause_point mount
}

mount_small() { # size folder
    mount_with "$2" mount -t tmpfs -o "size=$1" tmpfs "$2"
}

set_attribute() { # flags path
    printf 'attribute\t%s\n' "$2" >>"$undo_list"
    chattr "$1" "$2" 2>/dev/null || return 1
    pause_point attribute
}

started() { # pid
    printf 'process\t%s %s\n' "$1" "$(start_time "$1")" >>"$undo_list"
    pause_point process
}

# The processes below the given ones (and they themselves), but the script, this look itself and
# those listed in known, one a line.
family_of() { # known pid...
    local table known="$1 $BASHPID"
    shift
    table=$(all_processes)
    awk -v roots="$*" -v known="$known" -v script=$$ '
        { parent[$1] = $2 }
        END {
            n = split(roots, r, " ")
            for (i = 1; i <= n; i++) mine[r[i]] = 1
            do {
                grown = 0
                for (p in parent)
                    if (!(p in mine) && (parent[p] in mine)) { mine[p] = 1; grown = 1 }
            } while (grown)
            n = split(known, k, " ")
            for (i = 1; i <= n; i++) seen[k[i]] = 1
            for (p in mine) if (p != script && (p in parent) && !(p in seen)) print p
        }' <<<"$table"
}

# Ends processes with everything they started, TERM first and KILL for what is left after a few
# seconds. The family is stopped (SIGSTOP) first, round by round until no new member turns up, so
# that none starts a child between a look at the process table and the TERM: a child whose parent
# ended first would be handed to init and out of sight. The script itself is never among them.
end_family() { # pid...
    local -a members=() found=()
    local pid left i
    (($#)) || return 0
    for ((i = 0; i < 20; i++)); do
        mapfile -t found < <(family_of "${members[*]}" "$@")
        ((${#found[@]})) || break
        # A member may end on its own between the look and the signal: that is no failure, and
        # a script under `set -e` must not die of it.
        kill -STOP "${found[@]}" 2>/dev/null || true
        members+=("${found[@]}")
    done
    ((${#members[@]})) || return 0
    kill -TERM "${members[@]}" 2>/dev/null || true
    kill -CONT "${members[@]}" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        left=
        for pid in "${members[@]}"; do alive "$pid" && left=1 && break; done
        [[ -n $left ]] || break
        sleep 0.1
    done
    for pid in "${members[@]}"; do
        if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    done
    # Only the script's own children can be waited for; another's (a killed run's) are not.
    wait "${members[@]}" 2>/dev/null || true
    return 0
}

# Holds a database with an open write transaction, as another program at work on it would, until
# ended (end_family "$holder": the holder and its feeder are one family); returns once a plain
# read of the table is refused, or after ten seconds on a machine too busy to start the holder.
# The probe only reads, so it never keeps the holder from its lock.
hold_database() { # database table
    {
        (
            echo ".timeout 10000"
            echo "BEGIN EXCLUSIVE; SELECT COUNT(*) FROM \"$2\";"
            exec sleep 600
        ) | sqlite3 "$1" >/dev/null
    } &
    holder=$!
    started "$holder"
    local i
    for ((i = 0; i < 200; i++)); do
        sqlite3 "$1" "SELECT 1 FROM \"$2\" LIMIT 1;" >/dev/null 2>&1 || break
        sleep 0.05
    done
}

# Holds a lock file as a live program of this computer does: the file names a live process and its
# native lock (which the module's lock and QLockFile take too) is held until ended (end_family "$holder"); returns once
# the native lock is taken, or after ten seconds on a machine too busy to start the holder.
hold_lock() { # lock-file
    printf '%s\nsleep\n%s\n' "$$" "$(hostname)" >"$1"
    (exec 9<"$1" && flock -x 9 && exec sleep 120) &
    holder=$!
    started "$holder"
    local i
    for ((i = 0; i < 200; i++)); do
        flock -n "$1" true || break
        sleep 0.05
    done
}

# The processes of an undo list that still live (their start time tells them from a later process
# given the same pid), one a line.
listed_processes() { # list
    local kind what pid since
    while IFS=$'\t' read -r kind what; do
        [[ $kind == process ]] || continue
        read -r pid since <<<"$what"
        [[ -n $since && $(start_time "$pid") == "$since" ]] && echo "$pid"
    done <"$1"
}

# Clears the attributes and unmounts the disks of a work folder's undo list and whatever else is
# mounted below the folder, then removes the folder: rm -rf never crosses into a disk.
undo_folder() { # folder
    local list=$1/.undo kind what point
    local -a points
    if [[ -f $list ]]; then
        while IFS=$'\t' read -r kind what; do
            if [[ $kind == attribute && -e $what && ! -L $what ]]; then
                chattr -i -a "$what" 2>/dev/null || true
            fi
        done <"$list"
        for _ in 1 2 3; do # a folder mounted twice comes free in turns
            while IFS=$'\t' read -r kind what; do
                [[ $kind == mount ]] || continue
                mapfile -t points < <(mounts_below "$what")
                for point in "${points[@]}"; do
                    [[ $point == "$what" ]] || continue
                    umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
                done
            done <"$list"
        done
    fi
    for _ in 1 2 3; do
        mapfile -t points < <(mounts_below "$1")
        for point in "${points[@]}"; do
            umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
        done
    done
    if [[ -n $(mounts_below "$1") ]]; then
        echo "still mounted below $1, left in place: $(mounts_below "$1" | tr '\n' ' ')" >&2
        return 0
    fi
    rm -rf --one-file-system "$1" 2>/dev/null && return 0
    # Something immutable or append-only that was not listed.
    chattr -R -f -i -a "$1" 2>/dev/null || true
    rm -rf --one-file-system "$1" || echo "cannot remove $1" >&2
    return 0
}

undo_all() {
    local -a listed=()
    [[ -f $undo_list ]] && mapfile -t listed < <(listed_processes "$undo_list")
    # The listed processes and every process still running below the script.
    end_family $$ "${listed[@]}"
    [[ -n ${work:-} && -d $work ]] && undo_folder "$work"
    return 0
}

# What a script killed outright (KILL, which no trap sees: a time limit's last word) left behind:
# a work folder whose undo list names an owner that is gone is undone by the next script.
undo_left_behind() {
    local list kind what owner since space here
    local -a listed
    here=$(readlink /proc/self/ns/pid)
    for list in "${TMPDIR:-/tmp}"/tmp.*/.undo; do
        [[ -f $list ]] || continue
        IFS=$'\t' read -r kind what <"$list" || continue
        read -r owner since space <<<"$what"
        # An owner whose pid this machine's process table cannot tell (another container) is left be.
        [[ $kind == owner && -n $since && $space == "$here" ]] || continue
        alive "$owner" && [[ $(start_time "$owner") == "$since" ]] && continue
        mapfile -t listed < <(listed_processes "$list")
        end_family "${listed[@]}"
        undo_folder "${list%/.undo}"
        echo "cleared what a killed run left in ${list%/.undo}"
    done
    return 0
}

# The one trap: undoes everything once, without being stopped halfway by a second Ctrl+C.
bench_end() { # EXIT or the signal's name
    local rc=$?
    trap '' INT TERM HUP
    trap - ERR
    set +e
    undo_all
    trap - EXIT
    if [[ $1 == EXIT && $rc == 0 ]] && ((${skips:-0})); then
        echo "${0##*/}: $skips check(s) could not be made on this machine (skipped above); the others held"
        rc=77
    fi
    if [[ $1 != EXIT ]]; then
        trap - "$1"
        kill -s "$1" $$
    fi
    exit "$rc"
}
for trapped in EXIT INT TERM HUP; do
    # shellcheck disable=SC2064 # the signal's name is fixed here, once
    trap "bench_end $trapped" "$trapped"
done
unset trapped
# A script under `set -e` stopped by a failed command says which command, where and with what
# status before its clean-up, instead of ending with no word but the clean-up's own. The trap
# reaches into the helpers (set -E), but speaks only for the script's own shell: a command that
# fails inside $(...) or <(...) stops nothing by itself.
bench_failed_command() { # status file line command
    echo "${0##*/}: stopped: '$4' failed with exit $1 (${2}, line $3)" >&2
}
bench_status=0
if [[ $- == *e* ]]; then
    set -E
    trap 'bench_status=$?; if [[ $BASHPID == "$$" ]]; then bench_failed_command "$bench_status" "${BASH_SOURCE[0]##*/}" "$LINENO" "$BASH_COMMAND"; fi' ERR
fi

if [[ ${1:-} != --work-only ]]; then
    # shellcheck disable=SC2034 # stage and sample are the sourcing script's
    stage=${1:?edi060-stage}
    # shellcheck disable=SC2034
    sample=${2:?edi060-sample}
    command -v sqlite3 >/dev/null || {
        echo "sqlite3 is needed to plant the faults; skipped"
        exit 77
    }
fi

# By its real path: the mount table names mount points so, and the clean-up finds what is mounted
# below work by that name.
undo_left_behind
if ! work=$(mktemp -d) || ! work=$(realpath -e "$work"); then
    echo "${0##*/}: cannot make a temporary folder in ${TMPDIR:-/tmp}" >&2
    exit 1
fi
undo_list=$work/.undo
printf 'owner\t%s %s %s\n' $$ "$(start_time $$)" "$(readlink /proc/self/ns/pid)" >"$undo_list"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# skip prints a check this machine cannot make (and what it lacks) and counts it in skips: a script
# that then ends with every other check held exits 77, so that CTest shows it skipped, never passed.
skips=0
skip() {
    echo "skipped: $*"
    skips=$((skips + 1))
}

# The claim-file hand-over of one month on a disk of its own (the scripts that sweep a disk's room
# set year, month, set_names, the names of a whole set, and before_recording, the pattern of the
# steps that refuse a run before it records; a script may define its own helpers of these names
# after sourcing this file).
# shellcheck disable=SC2154 # year and month are the sourcing script's
history_rows() { # clinic
    sqlite3 "$1/edihistory.db" \
        "SELECT COUNT(*) FROM EDIHistory WHERE YearNum=$year AND MonthNum=$month"
}
claim_databases() { # home
    find "$1/EDI_DATA_060/" -maxdepth 1 -name '[0-9]*.MDB' 2>/dev/null | wc -l
}
# shellcheck disable=SC2154 # set_names is the sourcing script's
set_digest() { # folder
    local f
    for f in "${set_names[@]}"; do
        [[ -f $1/$f ]] && printf '%s %s\n' "$f" "$(md5sum <"$1/$f" | cut -c1-32)"
    done
}
free_bytes() { # folder
    sync -f "$1"
    echo $(($(stat -f -c '%a * %S' "$1")))
}

# One run: refused before recording (outcome=refused, told=its cause) with nothing recorded and
# the earlier set as it was, or a whole set with its history row and claim database
# (outcome=handed). A history row without a whole set is a failed check (outcome=broken). The
# run's output stays in run_log.
# shellcheck disable=SC2154,SC2034 # before_recording and set_names are the sourcing script's; outcome, told and run_log its reading
run_once() { # label clinic home input
    local rows_before dbs_before set_before rc f
    rows_before=$(history_rows "$2")
    dbs_before=$(claim_databases "$3")
    set_before=$(set_digest "$4")
    run_log=$("$stage" --clinic "$2" --home "$3" --year "$year" --month "$month" --files "$4" 2>&1)
    rc=$?
    told=
    if [[ $(history_rows "$2") == "$rows_before" ]]; then
        outcome=refused
        told=$(grep -E -- "$before_recording" <<<"$run_log")
        ((rc != 0)) || fail "$1: exited 0 without a history row"
        [[ -n $told ]] || fail "$1: failed without a history row, not before recording: $(tail -n 2 <<<"$run_log")"
        [[ $(claim_databases "$3") == "$dbs_before" ]] || fail "$1: a claim database was written"
        [[ $(set_digest "$4") == "$set_before" ]] || fail "$1: the earlier set changed"
    else
        outcome=handed
        local failed_before=$failures
        ((rc == 0)) || fail "$1: recorded, then failed (exit $rc): $(tail -n 2 <<<"$run_log")"
        [[ $(history_rows "$2") == $((rows_before + 1)) ]] || fail "$1: more than one history row"
        [[ $(claim_databases "$3") == $((dbs_before + 1)) ]] || fail "$1: no claim database"
        for f in "${set_names[@]}"; do
            [[ -f $4/$f ]] || fail "$1: $f missing after the run"
        done
        [[ -e $4/.edi060-handover ]] && fail "$1: the hidden folder stays"
        ((failures == failed_before)) || outcome=broken
    fi
}

# A file of count pairs of blocks, a block of bytes and a block of zeros, made by doubling.
make_pattern() { # file block pairs
    local pairs=1
    { head -c "$2" /dev/zero | tr '\0' 'x' && head -c "$2" /dev/zero; } >"$1"
    while ((pairs * 2 <= $3)); do
        cat "$1" "$1" >"$1.next" && mv "$1.next" "$1"
        pairs=$((pairs * 2))
    done
}

# Fills the disk of folder with the filler: the pattern written until the disk is full.
fill_with_pattern() { # folder pattern
    rm -f "$1/.filler"
    while cat "$2" >>"$1/.filler" 2>/dev/null; do :; done
    sync -f "$1"
}

# Digs holes out of the filler until the disk has exactly free bytes left: each round digs the
# zero blocks of as many pairs as blocks are still missing (each hole frees a block; splitting the
# filler takes back a few for its own map). Past the mark, a dug hole is written again. Set dug
# and refilled to 0 for each new filler.
dug=0 refilled=0
# Sets the free space of folder's disk to exactly free bytes with a filler in one piece: the
# filler grown at its end by fallocate or cut at its end by truncate, so that the free space lies
# in one piece beside it (as on a disk filled by one large file).
whole_to() { # folder free
    local now size step f=$1/.filler
    [[ -f $f ]] || : >"$f"
    for _ in $(seq 1 60); do
        now=$(free_bytes "$1")
        ((now == $2)) && return 0
        size=$(stat -c %s "$f")
        if ((now > $2)); then
            # The disk may take a block or two of its own to map what is added: a smaller step
            # when the whole is refused.
            step=$((now - $2))
            fallocate --offset "$size" --length "$step" "$f" 2>/dev/null ||
                fallocate --offset "$size" --length $(((step / 2 + 4095) / 4096 * 4096)) "$f" ||
                return 1
        else
            ((size >= $2 - now)) || return 1
            truncate -s $((size - ($2 - now))) "$f" || return 1
        fi
    done
    return 1
}

dig_to() { # folder block free
    local now missing
    for _ in $(seq 1 200); do
        now=$(free_bytes "$1")
        ((now == $3)) && return 0
        if ((now < $3)); then
            missing=$((($3 - now) / $2))
            fallocate --dig-holes --offset $((dug * 2 * $2)) --length $((missing * 2 * $2)) \
                "$1/.filler" || return 1
            dug=$((dug + missing))
        else
            # As many dug holes written again as blocks are too many.
            for ((missing = (now - $3) / $2; missing > 0; missing--)); do
                dd if=/dev/zero bs="$2" count=1 status=none | tr '\0' 'y' |
                    dd of="$1/.filler" bs="$2" seek=$((2 * refilled + 1)) count=1 conv=notrunc \
                        status=none || return 1
                refilled=$((refilled + 1))
            done
        fi
    done
    return 1
}
