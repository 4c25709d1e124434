#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and starts the editor. Without a real instrument
# it starts the demo program: the editor wired to the simulated Zelphoran.
# Pass --real to start the application itself, which looks for a real instrument.
# Without a display it runs on a virtual one with a window manager, and leaves a
# screenshot of the connected editor in build/debug/screenshot.png. Ctrl-C ends the
# program as its close button does; then the virtual display goes too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/took.sh

start=$SECONDS
scripts/setup.sh build
took "setup" "$start"

program="build/debug/bin/ZelphoranDemo"
targets="ZelphoranDemo zelphoran_demo_firmware"
if [ "${1:-}" = "--real" ]; then
    shift
    program="build/debug/bin/ZelphoranConnection"
    targets="ZelphoranConnection zelphoran_demo_firmware"
fi
# Only what the program needs: not the tests and benchmarks.
start=$SECONDS
ZELPHORAN_TARGETS="$targets" scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug
took "build" "$start"

if [ -n "${DISPLAY:-}" ]; then
    exec "$program" "$@"
fi

source scripts/virtual-display.sh
trap stop_virtual_display EXIT
start_virtual_display
echo "No display: running on the virtual display $DISPLAY with a window manager."

shot="$root/build/debug/screenshot.png"
log="$root/build/debug/run.log"
rm -f "$shot"
# The program's lines on the console and in the log. The terminal's Ctrl-C is the
# program's own to take: tee leaves it alone.
"$program" "$@" > >(trap '' INT; exec tee "$log") 2>&1 &
pid=$!
trap 'echo "Closing the editor..."' INT

# Once the editor is connected and shows the nine settings (the demo says so), a
# picture of the screen for whoever has none.
for _ in $(seq 300); do
    grep -q "Zelphoran demo: ready" "$log" 2> /dev/null && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null && grep -q "Zelphoran demo: ready" "$log" 2> /dev/null; then
    sleep 0.5
    import -window root "$shot" && echo "Screenshot of the editor: $shot (Ctrl-C ends the program)"
fi

# Ctrl-C interrupts the wait, not the program's end: wait again until it has ended.
status=0
while kill -0 "$pid" 2> /dev/null; do
    wait "$pid" && status=0 || status=$?
done
exit "$status"
