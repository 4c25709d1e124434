#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and starts the editor. Without a real instrument
# it starts the demo program: the editor wired to the simulated Zelphoran.
# Pass --real to start the application itself, which looks for a real instrument.
# Without a display it runs on a virtual one with a window manager, and leaves a
# screenshot of the connected editor in build/debug/screenshot.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

program="build/debug/bin/ZelphoranDemo"
targets="ZelphoranDemo zelphoran_demo_firmware"
if [ "${1:-}" = "--real" ]; then
    shift
    program="build/debug/bin/ZelphoranConnection"
    targets="ZelphoranConnection zelphoran_demo_firmware"
fi
# Only what the program needs: not the tests and benchmarks.
ZELPHORAN_TARGETS="$targets" scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug

if [ -n "${DISPLAY:-}" ]; then
    exec "$program" "$@"
fi

source scripts/virtual-display.sh
start_virtual_display
echo "No display: running on the virtual display $DISPLAY with a window manager."

shot="$root/build/debug/screenshot.png"
log="$root/build/debug/run.log"
rm -f "$shot"
"$program" "$@" 2>&1 | tee "$log" &
pid=$!

# Once the editor has found the instrument and read its settings (the demo's
# instrument says so on the console), a picture of the screen for whoever has none.
for _ in $(seq 300); do
    grep -q "setting 13 read" "$log" 2> /dev/null && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
    sleep 0.5
    import -window root "$shot" && echo "Screenshot of the editor: $shot (Ctrl-C ends the program)"
fi
wait "$pid"
