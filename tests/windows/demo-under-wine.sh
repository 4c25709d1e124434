#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows editor under Wine, used as a person uses it: the demo program on the
# test display, found by its window's title, connected and read, a lever clicked with
# xdotool (the simulated instrument reports the setting it takes), then closed through
# the window manager. It must end with status 0 and no MIDI port left open.
#   tests/windows/demo-under-wine.sh BIN_FOLDER OUTPUT_FOLDER
set -u
bin="$1"; out="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$out"
log="$out/demo-under-wine.log"
fail() { echo "FAILED: $*"; echo "--- the demo's output:"; cat "$log"; kill "$pid" 2>/dev/null; exit 1; }

"$root/scripts/wine-run.sh" "$bin/ZelphoranDemo.exe" > "$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 120); do
    window="$(wmctrl -l | awk '{ id = $1; $1 = $2 = $3 = ""; sub (/^ +/, ""); if ($0 == "Zelphoran Connection") print id }' | head -1)"
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "no window \"Zelphoran Connection\""

# Connected and read: the instrument has answered the search and the nine reads, and
# the search's progress window is gone.
for _ in $(seq 120); do
    grep -q "setting 13 read" "$log" && ! wmctrl -l | grep -q "Checking connection" && break
    sleep 0.5
done
grep -q "setting 13 read" "$log" || fail "the nine settings were not read"
sleep 1
import -window root "$out/demo-under-wine-connected.png"

# What the person sees: the lamp lit green on the window itself, drawn after the search
# (a window that is never drawn again still shows the grey lamp of its first picture).
import -window "$window" "$out/demo-under-wine-window.png"
lamp="$(convert "$out/demo-under-wine-window.png" -crop 1x1+780+15 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')"
red=$((16#${lamp:1:2})); green=$((16#${lamp:3:2}))
[ "$green" -gt $((red + 60)) ] || fail "the lamp is not lit on the window (pixel $lamp)"

# The LFO key retrigger lever (on -> off), below the 30-pixel tab bar, as on Linux.
xdotool mousemove --window "$window" 453 168 click 1
for _ in $(seq 40); do grep -q "setting 0F is now 0" "$log" && break; sleep 0.25; done
grep -q "setting 0F is now 0" "$log" || fail "the lever's click did not reach the instrument"
sleep 0.5
import -window root "$out/demo-under-wine-clicked.png"

wmctrl -i -c "$window"
for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "still running 15 s after the window manager closed it"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "ended with status $status"
grep -q "ended with 0 MIDI ports open" "$log" || fail "ports were left open"
echo "passed: connected, read, clicked, closed with status 0 and no port open"
