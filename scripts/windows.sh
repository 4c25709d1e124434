#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Windows, built on this machine with MinGW-w64 and run under Wine:
#   scripts/windows.sh [build]   installs what is needed and builds every program and
#                                test for 64-bit Windows into build/windows/
#   scripts/windows.sh test      builds, then runs the tests under Wine, the installer's
#                                check, and (label wine-alsa) the tool and the editor over
#                                Linux's MIDI stack in the virtual machine of alsa-vm.sh
#   scripts/windows.sh package [-DVERSION=x.y.z]
#                                builds, then makes the installer and a portable .zip in
#                                build/windows/package/ (NSIS; the version is the project's
#                                unless given)
#   scripts/windows.sh run [..]  builds, then starts the demo editor under Wine (on a
#                                virtual display with a window manager when there is no
#                                display, leaving build/windows/screenshot.png)
# libjpeg, libpng and GoogleTest have no MinGW packages in Debian: they are built once
# from Debian's own sources into build/windows-deps/, which later runs reuse.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command="${1:-build}"
[ $# -gt 0 ] && shift

source scripts/took.sh
out="$root/build/windows"
deps="$root/build/windows-deps"
prefix="$deps/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

install_packages() {
    scripts/setup.sh build windows "$@"
}

# Debian's source packages, fetched with a sources list of our own (the machine's apt
# configuration is left alone) for the suite this machine runs.
fetch_sources() {
    local work="$deps/apt"
    mkdir -p "$work/lists/partial" "$deps/sources"
    local suite
    suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
    echo "deb-src http://deb.debian.org/debian $suite main" > "$work/sources.list"
    local opts=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=-
                -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root -qq)
    apt-get "${opts[@]}" update
    (cd "$deps/sources" && apt-get "${opts[@]}" source --download-only "$@")
}

cmake_dep() {   # cmake_dep NAME SOURCE_DIR [cmake options...]
    local name="$1" source="$2"; shift 2
    cmake -S "$source" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DZELPHORAN_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
          -DCMAKE_BUILD_TYPE=Release "$@" > "$deps/$name.log" 2>&1 \
        && cmake --build "$deps/build-$name" -j "$(nproc)" >> "$deps/$name.log" 2>&1 \
        && cmake --install "$deps/build-$name" >> "$deps/$name.log" 2>&1 \
        || { tail -30 "$deps/$name.log"; exit 1; }
}

build_deps() {
    [ -f "$deps/done" ] && return 0
    echo "=== libjpeg, libpng and GoogleTest for Windows (once) ==="
    rm -rf "$deps"
    mkdir -p "$deps/src"
    fetch_sources libjpeg-turbo libpng1.6
    tar xzf "$deps"/sources/libjpeg-turbo_*.orig.tar.gz -C "$deps/src"
    tar xzf "$deps"/sources/libpng1.6_*.orig.tar.gz -C "$deps/src"
    cmake_dep jpeg "$(echo "$deps"/src/libjpeg-turbo-*)" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # JUCE's loader reads libjpeg's internal header too, which its install leaves out.
    cp "$(echo "$deps"/src/libjpeg-turbo-*)/jpegint.h" "$prefix/include/"
    cmake_dep png "$(echo "$deps"/src/libpng-*)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    cmake_dep gtest /usr/src/googletest
    touch "$deps/done"
}

build() {
    install_packages
    local start=$SECONDS
    build_deps
    took "windows: libraries" "$start"
    start=$SECONDS
    scripts/build.sh windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZELPHORAN_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DZELPHORAN_BUILD_BENCH=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" \
        ${linux_real_stack_tests:+-DZELPHORAN_LINUX_REAL_STACK_TESTS="$linux_real_stack_tests"}
    took "windows: build" "$start"
}

# One Wine server for the whole run: each program then starts in about 2.6 s instead of 7.
start_wine() {
    export WINEPREFIX="$out/wine" WINEDEBUG=-all
    "$root/scripts/wine-run.sh" cmd /c exit > /dev/null 2>&1 || true
    wineserver -p 600 || true
}

# The installer (packaging/windows/ZelphoranConnection.nsi) and the portable .zip of the
# editor and the tool, stripped, with the README, the docs/ it links to and the license:
#   make_package OUTPUT_FOLDER [makensis options...]
make_package() {
    local dest="$1"; shift
    local version firmware stage
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")"
    firmware="$(sed -n 's/^ZELPHORAN_FIRMWARE_FILE:STRING=//p' "$out/CMakeCache.txt")"
    for d in "$@"; do case "$d" in -DVERSION=*) version="${d#-DVERSION=}" ;; esac; done
    stage="$dest/ZelphoranConnection-$version"
    rm -rf "$stage"
    mkdir -p "$stage"
    for p in ZelphoranConnection.exe zelphoran.exe; do
        x86_64-w64-mingw32-strip -o "$stage/$p" "$out/bin/$p"
    done
    sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
    makensis -V2 -DPROJECT_VERSION="$version" -DFIRMWARE_FILE="$firmware" -DSOURCE="$root" \
             -DSTAGE="$stage" -DOUTDIR="$dest" "$@" packaging/windows/ZelphoranConnection.nsi
    cp README.md "$stage/README.md"
    mkdir -p "$stage/docs/images"
    cp docs/*.md "$stage/docs/"
    cp docs/images/*.png "$stage/docs/images/"
    rm -f "$dest/ZelphoranConnection-$version-windows-x64.zip"
    (cd "$dest" && cmake -E tar cf "ZelphoranConnection-$version-windows-x64.zip" --format=zip \
                      "ZelphoranConnection-$version")
    rm -rf "$stage"
    echo "installer: $dest/ZelphoranConnection-$version-setup.exe ($(du -k "$dest/ZelphoranConnection-$version-setup.exe" | cut -f1) KB)"
    echo "portable:  $dest/ZelphoranConnection-$version-windows-x64.zip ($(du -k "$dest/ZelphoranConnection-$version-windows-x64.zip" | cut -f1) KB)"
}

# The installer checked under Wine, with a newer one (the next patch version) to install
# over it: tests/windows/installer-under-wine.sh.
check_installer() {
    local version newer
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")"
    newer="${version%.*}.$(( ${version##*.} + 1 ))"
    make_package "$out/package" > /dev/null
    make_package "$out/installer-check" -DVERSION="$newer" > /dev/null
    tests/windows/installer-under-wine.sh "$out/package/ZelphoranConnection-$version-setup.exe" \
        "$out/installer-check/ZelphoranConnection-$newer-setup.exe" "$newer" "$out/installer-check"
}

case "$command" in
    build)
        build ;;
    test)
        scripts/setup.sh build windows test vm
        # The Windows programs over the real MIDI stack are driven by the Linux build's
        # real-stack tests and simulated instrument (tests/windows/wine-alsa.sh).
        ZELPHORAN_TARGETS=zelphoran_alsa_tests scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug
        linux_real_stack_tests="$root/build/debug/bin/zelphoran_alsa_tests"
        build
        # The window tests need a display (Wine's X11 driver); the caller's, or our own.
        source scripts/virtual-display.sh
        own_display=0
        trap 'wineserver -k 2>/dev/null || true; [ "$own_display" = 1 ] && stop_virtual_display; true' EXIT
        if [ -z "${DISPLAY:-}" ]; then start_virtual_display; own_display=1; fi
        start_wine
        start=$SECONDS
        ctest --test-dir "$out" --output-on-failure --no-tests=error -j 2 "$@"
        check_installer
        took "windows: tests" "$start" ;;
    package)
        ZELPHORAN_TARGETS="${ZELPHORAN_TARGETS:-ZelphoranConnection zelphoran}" build
        make_package "$out/package" "$@" ;;
    run)
        build
        source scripts/virtual-display.sh
        own_display=0
        trap 'wineserver -k 2> /dev/null || true; [ "$own_display" = 1 ] && stop_virtual_display; true' EXIT
        if [ -z "${DISPLAY:-}" ]; then start_virtual_display; own_display=1; fi
        start_wine
        # The terminal's Ctrl-C is the program's (Wine hands it over as a console's Ctrl-C):
        # the script waits on until the program has ended.
        "$root/scripts/wine-run.sh" "$out/bin/ZelphoranDemo.exe" "$@" &
        demo=$!
        trap 'echo "Closing the editor..."' INT
        if [ "$own_display" = 1 ]; then
            # Without a display nobody can look: wait for the connected editor, keep a
            # picture of it, and close it through the window manager.
            for _ in $(seq 60); do sleep 1; wmctrl -l | grep -q "Zelphoran Connection" && break; done
            sleep 8
            import -window root "$out/screenshot.png"
            echo "screenshot: $out/screenshot.png"
            wmctrl -l | awk '/Zelphoran Connection/ { print $1 }' | while read -r id; do wmctrl -i -c "$id"; done
        fi
        status=0
        while kill -0 "$demo" 2> /dev/null; do
            wait "$demo" && status=0 || status=$?
        done
        exit $status ;;
    *)
        echo "usage: scripts/windows.sh [build|test|package|run]" >&2; exit 2 ;;
esac
