#!/usr/bin/env bash
# Installs what is missing, builds into build/main, prepares the folders (tools/prepare-main.sh:
# the sample clinic in clinic/ when there is none, the component folder home/ beside it unless
# EDI060_HOME is set, its identity file MAININIT.INI there when it has none) and starts the host
# stand-in with the claim wizard on it. Arguments are passed to the host stand-in, e.g. to browse
# a claim database:
#   bash tools/run-main.sh --browse home/EDI_DATA_060/2005030001BOHUMWON.MDB \
#       --claim-number 2005030001 --insu-type 보험 --gubun 원청구
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The wizard is a window for a clerk to work in: without a display it could only abort after the
# whole build.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    cat >&2 <<'EOF'
run-main.sh: there is no display to show the claim wizard on (neither DISPLAY nor
WAYLAND_DISPLAY is set). The wizard is a window for a clerk to work in:
  - run it in a desktop session (a terminal on the clinic computer's desktop), or
  - from another computer's desktop over ssh -X:  ssh -X root@THIS-MACHINE, then run it there.
Only to check that it builds and starts (the wizard opens on a virtual display that nobody can
see or use, and the command holds the terminal until you stop it with Ctrl+C):
    xvfb-run -a bash tools/run-main.sh        (Debian package xvfb)
To choose a Qt platform yourself, set QT_QPA_PLATFORM.
Nothing was built.
EOF
    exit 1
fi

bash "$root/tools/install-deps.sh"
build="$root/build/main"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEDI060_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
prepared=$(bash "$root/tools/prepare-main.sh" "$build/bin" "$root")
while IFS= read -r line; do
    [[ -n "$line" ]] && export "${line%%=*}=${line#*=}"
done <<<"$prepared"
exec "$build/bin/edi060-host" --clinic "$root/clinic" "$@"
