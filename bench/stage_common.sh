# The common start of the scripts that run edi060-stage on faults of the machine, sourced with the
# script's own arguments (STAGE SAMPLE ...) after `set -uo pipefail`. It sets stage and sample,
# skips the script (exit 77) when sqlite3 is missing, makes the temporary folder work and removes
# it at exit, after ending every process listed in holders, lifting the immutable attribute of
# every path listed in immutable and unmounting every folder listed in mounts. fail prints a
# failed check and counts it in failures.
stage=${1:?edi060-stage}
sample=${2:?edi060-sample}
command -v sqlite3 >/dev/null || {
    echo "sqlite3 is needed to plant the faults; skipped"
    exit 77
}

work=$(mktemp -d)
holders=()
immutable=()
mounts=()
cleanup() {
    for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
    for p in "${immutable[@]}"; do chattr -i "$p" 2>/dev/null; done
    for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
