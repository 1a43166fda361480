#!/usr/bin/env bash
# Runs a command on an X server of its own with a window manager, as a clerk's desktop has one:
#
#   bash tests/support/with-xvfb.sh [--wm PROGRAM] WIDTHxHEIGHT COMMAND [ARGS...]
#
# Starts Xvfb at the given size (24-bit) on a display the server chooses itself, starts the window
# manager (openbox unless --wm names another program) on that display alone, waits until it has
# claimed the screen (_NET_SUPPORTING_WM_CHECK on the root window), runs the command with DISPLAY
# set and QT_QPA_PLATFORM=xcb, and stops the command, the window manager and the server afterwards
# (those three processes, by their ids, and nothing else). Exits with the command's code; 77
# (skipped) when Xvfb, xprop or the window manager is missing, with the reason on standard output.
#
# Several copies run at once (CTest starts its entries together): each server takes the first
# display whose sockets it can bind (Xvfb -displayfd; the kernel gives a socket name to one
# process only) and tells the number it got, and the command runs only once that display's
# sockets are seen held by the server this copy started. A socket at the display's path that
# another process still holds (a server on that number that is closing) is waited out for up to
# 10 s; the abstract socket, which clients try first, must be this server's at once.
set -uo pipefail

wm=openbox
if [[ ${1-} == --wm ]]; then
    wm=${2:?usage: with-xvfb.sh [--wm PROGRAM] WIDTHxHEIGHT COMMAND [ARGS...]}
    shift 2
fi
size=${1:?usage: with-xvfb.sh [--wm PROGRAM] WIDTHxHEIGHT COMMAND [ARGS...]}
shift
for tool in Xvfb xprop "$wm"; do
    command -v "$tool" >/dev/null || {
        if [[ $tool == "$wm" && $wm != openbox ]]; then
            # The tests' own window manager is not built where libxcb's header is missing.
            echo "skipped: $tool is missing (built with the tests where tools/install-deps.sh ran)"
        else
            echo "skipped: $tool is missing (tools/install-deps.sh installs it)"
        fi
        exit 77
    }
done

work=$(mktemp -d) || exit 1
xvfb_pid=
wm_pid=
command_pid=
stop() {
    local pid
    for pid in $command_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $command_pid $wm_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

# What went wrong, with what the server and the window manager said, on standard error.
fail() {
    echo "with-xvfb.sh: $*" >&2
    for log in "$work"/*.log; do
        [[ -s $log ]] && sed "s|^|  $(basename "$log" .log): |" "$log" >&2
    done
    exit 1
}

# The sockets process $1 holds, one "socket:[INODE]" a line; fails once the process is gone. Its
# files change while they are read (the server closes the pipe it told its number on right after
# writing it), so a file that goes away meanwhile is only left out.
sockets_of() {
    local links
    links=$(readlink /proc/"$1"/fd/* 2>/dev/null)
    kill -0 "$1" 2>/dev/null || return 1
    grep -F 'socket:[' <<<"$links" || true
}

# The listening sockets named for display $1: "abstract INODE" for the one that clients try first
# (the kernel gives its name to one socket at a time) and "path INODE" for each in /tmp/.X11-unix.
listeners() {
    awk -v a="@/tmp/.X11-unix/X$1" -v f="/tmp/.X11-unix/X$1" '$4 == "00010000" {
        if ($8 == a) print "abstract", $7; else if ($8 == f) print "path", $7 }' /proc/net/unix
}

# The processes that hold socket inode $1, as " PID (NAME)" each, for a message.
holders() {
    local pid found=
    for pid in $(find /proc/[0-9]*/fd -maxdepth 1 -lname "socket:\\[$1\\]" 2>/dev/null |
        cut -d/ -f3 | sort -un); do
        found+=" $pid ($(cat /proc/"$pid"/comm 2>/dev/null))"
    done
    echo "${found:- no process left}"
}

# Returns once every listening socket named for display $2 is an open file of process $1, and
# there is at least one. A socket at that name's path that another process holds is waited out for
# up to 10 s: a server on that number that is closing has given up the abstract name already (else
# process $1 could not have taken it) but may not yet have closed the socket it bound at the path.
# The abstract name held by another process ends the script at once.
holds_display() {
    local pid=$1 n=$2 held kind inode ours foreign
    local until=$((${EPOCHREALTIME//[!0-9]/} + 10000000))
    while :; do
        held=$(sockets_of "$pid") || fail "Xvfb (pid $pid) ended after it told display :$n"
        ours=
        foreign=
        while read -r kind inode; do
            if grep -qxF "socket:[$inode]" <<<"$held"; then
                ours=1
            elif [[ $kind == abstract ]]; then
                fail "the sockets of display :$n are not those of the Xvfb started here" \
                    "(pid $pid): its abstract socket is held by$(holders "$inode")"
            else
                foreign+=" $inode"
            fi
        done < <(listeners "$n")
        [[ -n $ours ]] || fail "the sockets of display :$n are not those of the Xvfb started" \
            "here (pid $pid): it holds none"
        [[ -n $foreign ]] || return 0
        ((${EPOCHREALTIME//[!0-9]/} < until)) || break
        sleep 0.05
    done
    local who=
    for inode in $foreign; do
        who+=$(holders "$inode")
    done
    fail "the sockets of display :$n are not those of the Xvfb started here (pid $pid): a socket" \
        "at /tmp/.X11-unix/X$n stayed held by$who for 10 s"
}

# The server writes its display number to the pipe once it answers there; a server that ends
# before that (a display taken between its try and its lock, say) is started again.
mkfifo "$work/displayfd" || fail "no pipe could be made in $work"
display=
for _ in 1 2 3 4 5; do
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$work/displayfd" </dev/null >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec {numbers}<"$work/displayfd"
    n=
    read -r -t 60 -u "$numbers" n
    exec {numbers}<&-
    if [[ $n =~ ^[0-9]+$ ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        display=":$n"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
[[ -n $display ]] || fail "Xvfb did not tell a display it got (5 tries)"
holds_display "$xvfb_pid" "${display#:}"
export DISPLAY=$display
xprop -root >/dev/null 2>&1 || fail "the X server on $display does not answer"

if [[ $wm == openbox ]]; then
    openbox --sm-disable </dev/null >"$work/wm.log" 2>&1 &
else
    "$wm" </dev/null >"$work/wm.log" 2>&1 &
fi
wm_pid=$!
claimed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 1 600); do
    claimed && break
    kill -0 "$wm_pid" 2>/dev/null || fail "$wm ended before it took the screen $display"
    sleep 0.05
done
claimed || fail "$wm did not take the screen $display within 30 s"
kill -0 "$wm_pid" 2>/dev/null || fail "$wm ended after it took the screen $display"

export QT_QPA_PLATFORM=xcb
# In the background, so that a signal to this script stops the command and the servers at once.
"$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit "$status"
