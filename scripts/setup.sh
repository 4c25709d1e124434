#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that a script needs, by group:
#   scripts/setup.sh GROUP...
#     build     building and running the programs
#     test      the tests (GoogleTest, the virtual display, the X tools)
#     package   the Debian package and its checks (scripts/package.sh)
#     vm        the throw-away virtual machine with Linux's own MIDI stack (scripts/alsa-vm.sh)
#     windows   the Windows build and Wine (scripts/windows.sh)
#     fuzz      clang and its fuzzing runtime (scripts/fuzz.sh)
#     format    clang-format, for the formatting check (scripts/format-check.sh)
# One line a step on the console; apt's own output goes to build/apt.log, which an
# error names.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages_of() {
    case "$1" in
        build)   echo cmake g++ make ccache pkg-config juce-modules-source juce-tools \
                      libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev \
                      libxcursor-dev libxrender-dev libpng-dev libjpeg-dev zlib1g-dev \
                      xvfb xauth openbox x11-utils imagemagick ;;
        test)    echo libgtest-dev libgmock-dev libbenchmark-dev xdotool wmctrl ;;
        package) echo dpkg-dev lintian desktop-file-utils appstream shared-mime-info man-db bash-completion zsh ;;
        vm)      echo qemu-system-x86 busybox-static ;;
        windows) echo g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64 \
                      wine wine64 googletest dpkg-dev nsis ;;
        fuzz)    echo clang libclang-rt-dev ;;
        format)  echo clang-format git ;;
        *)       echo "scripts/setup.sh: no group '$1' (build, test, package, vm, windows, fuzz, format)" >&2; return 1 ;;
    esac
}

[ $# -gt 0 ] || set -- build
wanted=()
for group in "$@"; do
    list="$(packages_of "$group")" || exit 2
    read -r -a list <<< "$list"
    wanted+=("${list[@]}")
done

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

mkdir -p "$root/build"
log="$root/build/apt.log"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
step() {
    echo "setup: $1"
    shift
    if ! "$@" >> "$log" 2>&1; then
        echo "setup: that failed; apt's output is in $log:" >&2
        tail -n 15 "$log" >&2
        exit 1
    fi
}
echo "=== $(date -u '+%F %T') scripts/setup.sh $*" >> "$log"
step "reading the package lists (apt-get update)" "${sudo_cmd[@]}" apt-get update
count="${#missing[@]} package$([ ${#missing[@]} -gt 1 ] && echo s)"
step "installing $count for $* (log: build/apt.log)" \
    env DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
