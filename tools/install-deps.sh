#!/usr/bin/env bash
# Installs the Debian packages the module needs, only when one is missing.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins
    libzip-dev libsodium-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-nanum sqlite3 qt6-translations-l10n
    fusefat dosfstools e2fsprogs xfsprogs btrfs-progs
    xvfb openbox xdotool x11-utils libxcb1-dev
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
