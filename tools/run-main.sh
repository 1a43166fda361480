#!/usr/bin/env bash
# Installs what is missing, builds into build/main, makes the sample clinic in clinic/ when
# there is none, and starts the host stand-in with the claim wizard on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
build="$root/build/main"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEDI060_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
clinic="$root/clinic"
export EDI060_HOME="${EDI060_HOME:-$build/bin}"
if [[ ! -f "$clinic/master.db" ]]; then
    if [[ -x "$build/bin/edi060-sample" ]]; then
        # The sample clinic's identity file goes into the component folder unless one is there.
        maininit=()
        [[ -f "$EDI060_HOME/MAININIT.INI" ]] || maininit=(--maininit "$EDI060_HOME")
        "$build/bin/edi060-sample" --out "$clinic" "${maininit[@]}"
    else
        mkdir -p "$clinic"
        for f in master.db insupx.db insuuspx.db edihistory.db; do : >"$clinic/$f"; done
    fi
fi
exec "$build/bin/edi060-host" --clinic "$clinic" "$@"
