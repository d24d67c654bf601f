#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine, as root.
# Safe to run again: every step checks first.
set -euo pipefail

need_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup.sh: run as root (it installs Debian packages)" >&2
        exit 1
    fi
}

packages=(
    cmake make ninja-build
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-tools
    wine wine32:i386
    fonts-wine
    xvfb xdotool x11-utils imagemagick
    xserver-xephyr libxinerama1:i386
    nsis
    fonts-ipafont-gothic
    locales
    googletest
    git
    nkf man-db
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    need_root
    dpkg --add-architecture i386
    missing=("${packages[@]}")
else
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
fi

if [ "${#missing[@]}" -gt 0 ]; then
    need_root
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Japanese for the program's own prefix (code page 932), English for the
# tests' second prefix (code page 1252), Russian and Chinese for the reader's
# tests on systems of code pages 1251 and 936.
for wanted in ja_JP en_US ru_RU zh_CN; do
    if ! locale -a 2>/dev/null | grep -qi "^$wanted\.utf-\?8\$"; then
        need_root
        sed -i "s/^# *\($wanted.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen || echo "$wanted.UTF-8 UTF-8" >> /etc/locale.gen
        locale-gen
    fi
done
