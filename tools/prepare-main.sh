#!/usr/bin/env bash
# Prepares the folders the host stand-in runs on, with the programs built in BIN:
#   bash tools/prepare-main.sh BIN [ROOT]
# ROOT (the repository when not given) receives the sample clinic in clinic/ when there is none
# (a clinic/ that lacks some of the four databases stops the script, naming them, and is left as
# it is)
# and, unless EDI060_HOME is set, the component folder home/ (MAININIT.INI, the claim-database
# template and dictionary, EDI_DATA_060 with the claim databases). The component folder lies
# outside the build folder, so that removing a build never removes a claim database; the module
# makes the template and the dictionary there itself when they are missing. The sample clinic's
# identity file MAININIT.INI is written into the component folder when that has none. When no
# EDI client folder is set or found, a stand-in ROOT/ktedi receives the claim files.
# Messages go to stderr; stdout tells the environment to run the host with, one NAME=VALUE a line.
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: prepare-main.sh BIN [ROOT]" >&2
    exit 2
fi
bin=$(cd "$1" && pwd)
root=$(cd "${2:-$(dirname "$0")/..}" && pwd)
clinic="$root/clinic"
home="${EDI060_HOME:-$root/home}"
# The host opens the clinic's four databases. A clinic/ with none of them gets the sample clinic
# (below); one that holds some of them is a clinic of its own that misses a database, never
# replaced: the script stops before it makes anything, naming what is missing and what to do.
databases=(master.db insupx.db insuuspx.db edihistory.db)
missing=() present=()
for f in "${databases[@]}"; do
    if [[ -f "$clinic/$f" ]]; then present+=("$f"); else missing+=("$f"); fi
done
if ((${#present[@]} > 0 && ${#missing[@]} > 0)); then
    cat >&2 <<EOF
run-main.sh: the clinic folder $clinic lacks ${missing[*]}; it holds
  ${present[*]} (the host opens master.db, insupx.db, insuuspx.db and edihistory.db).
  Nothing was changed there, and nothing will be: put the clinic's own ${missing[*]} (from the
  clinic's backup) into $clinic and run again.
  To try the sample clinic instead, move the folder aside with what it holds (for instance
  mv "$clinic" "$clinic.kept") and run again: a sample clinic is made in a new clinic/.
EOF
    exit 1
fi
# The component folder holds the clinic's identity and claim data: made the clerk's alone (one
# that is there keeps its permissions).
if [[ ! -d $home ]]; then
    mkdir -p "$(dirname "$home")"
    mkdir -m 700 "$home"
fi
echo "EDI060_HOME=$home"
# Earlier versions kept the component folder in the build folder: its claim databases are not
# moved without the technician's word, only pointed at.
if [[ -d "$bin/EDI_DATA_060" && "$(cd "$home" && pwd -P)" != "$(cd "$bin" && pwd -P)" ]]; then
    echo "run-main.sh: $bin/EDI_DATA_060 holds claim data of an earlier version; the component" >&2
    echo "  folder is now $home: move EDI_DATA_060 and MAININIT.INI there to keep them." >&2
fi

# The EDI client's folder: KTEDI_ROOT, else the per-user setting "KTEDI 설치 폴더", else ~/ktedi.
# When none of them is there, a stand-in folder receives the claim files, so that a first claim
# of the sample month reaches real files.
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Velmora/Velmora.conf"
user_root=""
if [[ -f "$settings" ]]; then
    user_root=$(sed -n 's/^KTEDI[^=]*=[[:space:]]*//p' "$settings" | head -n 1)
fi
if [[ -z "${KTEDI_ROOT:-}" && -z "$user_root" && ! -d "$HOME/ktedi" ]]; then
    mkdir -p "$root/ktedi/tr/GEN_IN"
    echo "KTEDI_ROOT=$root/ktedi"
    {
        echo "run-main.sh: no EDI client folder is set (KTEDI_ROOT, the per-user setting) or found"
        echo "  (~/ktedi); the claim files go to $root/ktedi/tr/GEN_IN instead."
        echo "  The client's programs (UI/Bin/...) are not there: the fourth tab's buttons say so."
    } >&2
fi

# A clinic/ with none of the four databases gets the sample clinic.
if ((${#present[@]} == 0)); then
    if [[ -x "$bin/edi060-sample" ]]; then
        "$bin/edi060-sample" --out "$clinic" >&2
    else
        mkdir -p "$clinic"
        for f in "${databases[@]}"; do : >"$clinic/$f"; done
    fi
fi
# The sample clinic's identity file goes into the component folder whenever there is none: the
# clinic may be used with another EDI060_HOME. One that is there (the director's own) is never
# replaced.
if [[ ! -e "$home/MAININIT.INI" && -x "$bin/edi060-sample" ]]; then
    echo "run-main.sh: no MAININIT.INI in $home; the sample clinic's identity is written there." >&2
    "$bin/edi060-sample" --maininit "$home" >&2
fi
