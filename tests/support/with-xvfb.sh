#!/usr/bin/env bash
# Runs a command on a real X server with a window manager, as a clerk's desktop has one:
#
#   bash tests/support/with-xvfb.sh WIDTHxHEIGHT COMMAND [ARGS...]
#
# Starts Xvfb on a free display of the given size (24-bit), openbox on it, waits until the window
# manager has claimed the screen (_NET_SUPPORTING_WM_CHECK on the root window), runs the command
# with DISPLAY set and QT_QPA_PLATFORM=xcb, and stops both afterwards. Exits with the command's
# code; 77 (skipped) when Xvfb, openbox or xprop is missing, with the reason on standard output.
set -uo pipefail

size=${1:?usage: with-xvfb.sh WIDTHxHEIGHT COMMAND [ARGS...]}
shift
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || {
        echo "skipped: $tool is missing (tools/install-deps.sh installs it)"
        exit 77
    }
done

xvfb_pid=
wm_pid=
stop() {
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

# A display number no other server holds: Xvfb itself refuses one whose lock file stands.
display=
for n in $(seq 90 190); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            xvfb_pid=
            break
        fi
        [[ -S /tmp/.X11-unix/X$n ]] && xprop -display ":$n" -root >/dev/null 2>&1 && break
        sleep 0.05
    done
    if [[ -n $xvfb_pid ]] && xprop -display ":$n" -root >/dev/null 2>&1; then
        display=":$n"
        break
    fi
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
if [[ -z $display ]]; then
    echo "with-xvfb.sh: no X server could be started on displays :90 to :190" >&2
    exit 1
fi
export DISPLAY=$display

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "with-xvfb.sh: openbox did not take the screen $display within 10 s" >&2
    exit 1
fi

export QT_QPA_PLATFORM=xcb
"$@"
