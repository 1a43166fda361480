#!/usr/bin/env bash
# The bench scripts leave nothing behind when they are stopped halfway.
#
#   bash bench/stop_anywhere.sh STAGE SAMPLE
#
# STAGE and SAMPLE are the built edi060-stage and edi060-sample. Each row starts one of the scripts
# that plant faults on the machine, in a session of its own and with its temporary folder inside an
# area of the row's own, lets it run to a chosen moment (right after its Nth mount, chattr or
# background process, where the script's helpers wait when told to), and stops it there the way it
# is stopped in life: TERM to the script alone (kill, a time limit), INT to its whole process group
# (Ctrl+C) or HUP to it (the terminal closed). It then checks that the script died of that signal
# and left nothing behind: no mount at or below the area (/proc/self/mounts), no file with the
# immutable or append-only attribute (lsattr), nothing at all in the area, and no process of its
# session alive. KILL, which no trap sees, leaves it all; the next bench script started in the
# area must clear it.
#
# The scripts run with a stand-in for edi060-stage that only makes the folders and claim files they
# look for, so that each reaches its mounts and chattrs within seconds; what they check of the real
# program does not matter here and their FAIL lines are not read. One row runs the real program.
#
# Needs root (mount, chattr) and a file system that keeps the attributes; skipped (77) otherwise.
# Each script runs only the part that plants what its row stops after (STAGE_PARTS). With
# STAGE_PARTS set for this script itself, only the rows of the scripts it names run (a pattern of
# their names without .sh, such as 'stage_causes|locked-wait'). A row that needs a program this
# machine lacks (fusefat for a FAT disk image) is skipped alone.
# Exit 0 when every row held, 1 when one failed.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stage_common.sh"
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

((EUID == 0)) || {
    echo "mounts and the immutable attribute need root; skipped"
    exit 77
}
env --default-signal=INT true 2>/dev/null || {
    echo "env --default-signal is needed to start a script that can be stopped by Ctrl+C; skipped"
    exit 77
}
if ! mount_small 64k "$work/probe-disk"; then
    echo "a small disk cannot be mounted here; skipped"
    exit 77
fi
umount "$work/probe-disk"
mkdir "$work/probe-folder"
if ! set_attribute +a "$work/probe-folder" || ! set_attribute +i "$work/probe-folder"; then
    echo "the append-only and immutable attributes are not kept in $work; skipped"
    exit 77
fi
chattr -i -a "$work/probe-folder"

# Stands in for edi060-stage: makes the component folder and the five claim files where nothing
# stands yet (never writing into what a script planted, such as a FIFO). A run whose output does
# not come back to the script through a pipe (one started in the background) then waits
# STAND_IN_WAIT seconds, so that it can be caught alive.
stand_in=$work/stand-in
cat >"$stand_in" <<'EOF'
#!/usr/bin/env bash
out= home=
while (($#)); do
    case $1 in
    --files) out=$2; shift ;;
    --home) home=$2; shift ;;
    esac
    shift
done
[[ -n $home ]] && mkdir -p "$home/EDI_DATA_060" 2>/dev/null
if [[ -n $out ]] && mkdir -p "$out" 2>/dev/null; then
    for f in H010 K020.1 K020.2 K020.3 K020.4; do
        [[ -e $out/$f || -L $out/$f ]] || echo "$f" >"$out/$f" 2>/dev/null
    done
fi
[[ -p /dev/stdout ]] || exec sleep "${STAND_IN_WAIT:-0}"
exit 0
EOF
chmod +x "$stand_in"

# Prints the processes of a session that still live (zombies waiting for init do not count).
session_alive() { # session
    ps -e -o sid=,stat=,pid=,args= | awk -v s="$1" '$1 == s && $2 !~ /^Z/'
}

# The processes whose command line names the row's area (the area is handed to awk through its
# environment, so that awk's own command line does not name it).
naming_area() {
    ps -e -o pid=,args= | AREA=$area/ awk 'index($0, ENVIRON["AREA"])'
}

# Clears what a failed row left, so that one fault is told once: the processes of the script's
# session (those whose parent is gone too), its mounts, attributes and files.
clear_row() {
    local -a left
    end_family "$pid"
    mapfile -t left < <(session_alive "$pid" | awk '{ print $3 }')
    ((${#left[@]})) && kill -KILL "${left[@]}" 2>/dev/null
    mapfile -t points < <(mounts_below "$area")
    for point in "${points[@]}"; do umount -l "$point" 2>/dev/null; done
    chattr -R -f -i -a "$area" 2>/dev/null
    rm -rf "$area" "$pause" "$pause.seen"
}

n=0
# script | its parts to run | moment | signal | whom (script: the script alone, group: its process
# group) | program (stand-in, slow: a stand-in that lingers in the background, real) | a program
# the row needs beside the script's own
while IFS='|' read -r script parts moment signal whom program needs; do
    [[ -n $script && $script != \#* ]] || continue
    # The rows of the scripts named in STAGE_PARTS alone, when it is set.
    part "${script%.sh}" || continue
    n=$((n + 1))
    label="$script${parts:+ ($parts)} stopped by $signal to the $whom after $moment"
    if [[ -n $needs ]] && ! command -v "$needs" >/dev/null; then
        skip "$label (no $needs here)"
        continue
    fi
    since=$SECONDS
    area=$work/row$n
    pause=$work/row$n.pause
    mkdir -p "$area"
    failed_before=$failures
    args=("$stand_in" "$sample")
    [[ $program == real ]] && args=("$stage" "$sample")
    [[ $script == stage_faults.sh ]] && args+=(2)
    wait_in_stand_in=0
    [[ $program == slow ]] && wait_in_stand_in=30

    TMPDIR=$area STAGE_PARTS=$parts BENCH_PAUSE_AFTER=$moment BENCH_PAUSE_FILE=$pause STAND_IN_WAIT=$wait_in_stand_in \
        env --default-signal=INT,TERM,HUP setsid bash "$bench/$script" "${args[@]}" \
        >"$work/row$n.log" 2>&1 &
    pid=$!
    started "$pid"
    for ((i = 0; i < 1200; i++)); do
        [[ -e $pause ]] && break
        alive "$pid" || break
        sleep 0.1
    done
    if [[ ! -e $pause ]]; then
        fail "$label: never came to that moment: $(tail -n 3 "$work/row$n.log")"
        clear_row
        continue
    fi
    # The script leads its own session and process group, so that the group is what Ctrl+C
    # reaches and the session tells its processes.
    read -r stat <"/proc/$pid/stat"
    read -ra stat <<<"${stat##*) }"
    [[ ${stat[2]} == "$pid" && ${stat[3]} == "$pid" ]] ||
        fail "$label: the script does not lead its own session"
    if [[ $whom == group ]]; then
        kill -s "$signal" -- "-$pid" 2>/dev/null
    else
        kill -s "$signal" "$pid" 2>/dev/null
    fi
    # A stop that lands while a helper runs in a subshell takes effect when the helper is done.
    rm -f "$pause"
    for ((i = 0; i < 600; i++)); do
        alive "$pid" || break
        sleep 0.1
    done
    if alive "$pid"; then
        fail "$label: still running a minute after the signal"
        kill -KILL -- "-$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    rc=$?
    if [[ $signal == KILL ]]; then
        # No trap sees KILL: the next bench script to start undoes what the killed one left.
        TMPDIR=$area STAGE_PARTS=none bash "$bench/$script" "${args[@]}" >>"$work/row$n.log" 2>&1
        grep -q "cleared what a killed run left" "$work/row$n.log" ||
            fail "$label: the next script did not clear what was left"
    fi
    ((rc == 128 + $(kill -l "$signal"))) ||
        fail "$label: exited $rc, not of the signal: $(tail -n 3 "$work/row$n.log")"

    mounted=$(mounts_below "$area")
    [[ -z $mounted ]] || fail "$label: still mounted: $mounted"
    if [[ -z $mounted ]]; then
        attributes=$(lsattr -R -a "$area" 2>/dev/null |
            awk '$1 ~ /^[-A-Za-z]+$/ && $1 ~ /[ia]/ && $2 !~ /\/\.\.?$/')
        [[ -z $attributes ]] || fail "$label: attributes kept: $attributes"
    fi
    remains=$(find "$area" -mindepth 1 -maxdepth 2 2>/dev/null | head -n 5)
    [[ -z $remains ]] || fail "$label: left in the temporary area: $remains"
    alive_after=$(session_alive "$pid")
    [[ -z $alive_after ]] || fail "$label: still running: $alive_after"
    # A process that left the session, such as the one FUSE serves a disk image with, must end
    # with its unmount (a moment after it).
    for ((i = 0; i < 50; i++)); do
        serving=$(naming_area)
        [[ -n $serving ]] || break
        sleep 0.1
    done
    [[ -z $serving ]] || fail "$label: still running outside its session: $serving"
    ((failures == failed_before)) && echo "ok: $label ($((SECONDS - since)) s)"
    clear_row
done <<'ROWS'
# The places of the hand-over: the input folder made immutable in the script itself, an
# append-only hidden folder and the small input disk made by a helper run in a subshell, the FAT
# disk image that FUSE serves (a process of its own, ended by the unmount), the small disks of the
# room rows, an append-only component folder, the two component folders handing over in the
# background.
stage_handover_places.sh|check|attribute 1|TERM|script|stand-in
stage_handover_places.sh|needs|attribute 3|INT|group|stand-in
stage_handover_places.sh|needs|mount 1|TERM|script|stand-in
stage_handover_places.sh|needs|mount 2|HUP|group|stand-in|fusefat
stage_handover_places.sh|room|mount 2|INT|group|stand-in
stage_handover_places.sh|words|attribute 1|HUP|group|stand-in
stage_handover_places.sh|pairs|process 1|TERM|script|slow
# The causes: a sleeping holder of the claim work lock, a database held in a write transaction,
# an immutable component folder (once with the real program), a small full disk.
stage_causes.sh|lock|process 1|TERM|script|stand-in
stage_causes.sh|held|process 1|INT|group|stand-in
stage_causes.sh|lock|attribute 1|HUP|group|stand-in
stage_causes.sh|lock|attribute 1|TERM|script|real
stage_causes.sh|disk|mount 1|TERM|script|stand-in
stage_causes.sh|disk|mount 1|INT|group|stand-in
# Killed outright, as a time limit's last word does: the next script clears what was left, the
# holder that outlived the script included.
stage_causes.sh|lock|process 1|KILL|script|stand-in
stage_causes.sh|disk|mount 1|KILL|group|stand-in
# The faults: master.db held by another program, a run to be killed caught alive in the background.
stage_faults.sh|faults|process 1|TERM|script|stand-in
stage_faults.sh|kills|process 1|INT|group|slow
# The timing of a locked database.
locked-wait.sh||process 1|TERM|script|stand-in
# The disk kinds: an XFS image and a btrfs pool, each right after it is mounted.
stage_disk_kinds.sh|xfs_500|mount 1|INT|group|stand-in|mkfs.xfs
stage_disk_kinds.sh|btrfs_500|mount 1|TERM|script|stand-in|mkfs.btrfs
ROWS

# A pattern that names no script's rows would pass without a check.
((n)) || fail "no row runs for STAGE_PARTS '${STAGE_PARTS:-}'"
if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks held"
