#!/usr/bin/env bash
# Starts the test command's X servers over and over, several at once, and checks that every start
# came up and that no two commands ever shared a display (by hand, not a CTest entry: 100 rounds
# take minutes):
#
#   bash tests/support/xvfb-starts.sh [COPIES [ROUNDS [WRAPPER]]]
#
# COPIES (4 unless given) loops run side by side, each ROUNDS (100) times with-xvfb.sh back to
# back, so that servers start while others are still starting or closing. Each command checks
# that its display's sockets are held by the Xvfb its own wrapper started (the wrapper's child),
# answers the server and stays a random moment. Prints the count of starts, failed starts,
# commands on a server not their own and displays shared by two commands at once, the wrappers'
# messages of each failed start, and exits 1 when any of the last three is not 0.
set -uo pipefail

copies=${1:-4}
rounds=${2:-100}
wrapper=${3:-$(dirname "$(readlink -f "$0")")/with-xvfb.sh}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# The command run on each display: exit 3 when the display is not its wrapper's server's.
probe='
    n=${DISPLAY#:}
    start=$(date +%s.%N)
    xvfb=$(pgrep -P "$PPID" -x Xvfb) || { echo "no Xvfb beside this command"; exit 3; }
    inode=$(awk -v a="@/tmp/.X11-unix/X$n" "\$8 == a && \$4 == \"00010000\" { print \$7 }" \
        /proc/net/unix)
    held=$(for fd in /proc/"$xvfb"/fd/*; do readlink "$fd"; done 2>/dev/null)
    [[ -n $inode ]] && grep -qxF "socket:[$inode]" <<<"$held" ||
        { echo "display $DISPLAY is not held by Xvfb $xvfb"; exit 3; }
    xprop -root >/dev/null || exit 3
    sleep "0.$((RANDOM % 400))"
    echo "$DISPLAY $start $(date +%s.%N)" >>"$1"
'

copy() {
    local c=$1 r status
    for ((r = 1; r <= rounds; r++)); do
        bash "$wrapper" 320x240 bash -c "$probe" probe "$work/used" >"$work/out.$c.$r" 2>&1
        status=$?
        echo "$status" >>"$work/status"
        ((status == 0)) || { echo "copy $c round $r: exit $status"; cat "$work/out.$c.$r"; }
    done
}

began=$(date +%s)
for ((c = 1; c <= copies; c++)); do
    copy "$c" &
done
wait
took=$(($(date +%s) - began))

starts=$(wc -l <"$work/status")
failed=$(grep -cvx 0 "$work/status")
foreign=$(grep -cx 3 "$work/status")
# Two commands on one display whose times overlap.
shared=$(sort -k1,1 -k2,2n "$work/used" |
    awk '$1 != d { d = $1; end = 0 } $2 < end { n++ } $3 > end { end = $3 } END { print n + 0 }')
echo "$starts starts by $copies copies in $took s: $failed failed, $foreign on a server not" \
    "their own, $shared displays shared; displays used: $(cut -d' ' -f1 "$work/used" |
        sort -u | tr '\n' ' ')"
((failed == 0 && shared == 0))
