#!/usr/bin/env bash
# Installs what is missing, builds into build/main, makes the sample clinic in clinic/ when
# there is none, writes its identity file MAININIT.INI into the component folder when that has
# none, and starts the host stand-in with the claim wizard on it. Arguments are passed
# to the host stand-in, e.g. to browse a claim database:
#   bash tools/run-main.sh --browse build/main/bin/EDI_DATA_060/2005030001BOHUMWON.MDB \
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
clinic="$root/clinic"
export EDI060_HOME="${EDI060_HOME:-$build/bin}"

# The EDI client's folder: KTEDI_ROOT, else the per-user setting "KTEDI 설치 폴더", else ~/ktedi.
# When none of them is there, a stand-in folder inside the repository receives the claim files,
# so that a first claim of the sample month reaches real files.
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Velmora/Velmora.conf"
user_root=""
if [[ -f "$settings" ]]; then
    user_root=$(sed -n 's/^KTEDI[^=]*=[[:space:]]*//p' "$settings" | head -n 1)
fi
if [[ -z "${KTEDI_ROOT:-}" && -z "$user_root" && ! -d "$HOME/ktedi" ]]; then
    mkdir -p "$root/ktedi/tr/GEN_IN"
    export KTEDI_ROOT="$root/ktedi"
    echo "run-main.sh: no EDI client folder is set (KTEDI_ROOT, the per-user setting) or found"
    echo "  (~/ktedi); the claim files go to $KTEDI_ROOT/tr/GEN_IN instead."
    echo "  The client's programs (UI/Bin/...) are not there: the fourth tab's buttons say so."
fi

if [[ ! -f "$clinic/master.db" ]]; then
    if [[ -x "$build/bin/edi060-sample" ]]; then
        "$build/bin/edi060-sample" --out "$clinic"
    else
        mkdir -p "$clinic"
        for f in master.db insupx.db insuuspx.db edihistory.db; do : >"$clinic/$f"; done
    fi
fi
# The sample clinic's identity file goes into the component folder whenever there is none: the
# clinic outlives a removed build folder and may be used with another EDI060_HOME. One that is
# there (the director's own) is never replaced.
if [[ ! -e "$EDI060_HOME/MAININIT.INI" && -x "$build/bin/edi060-sample" ]]; then
    echo "run-main.sh: no MAININIT.INI in $EDI060_HOME; the sample clinic's identity is written there."
    "$build/bin/edi060-sample" --maininit "$EDI060_HOME"
fi
exec "$build/bin/edi060-host" --clinic "$clinic" "$@"
