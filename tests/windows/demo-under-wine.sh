#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows editor under Wine, used as a person uses it: the demo program on the
# test display, found by its window's title, connected and read, the MIDI monitor opened
# with Ctrl+M, a lever clicked with xdotool (the simulated instrument reports the
# setting it takes, and the monitor shows a line going out), then closed through the
# window manager with the monitor open. It must end with status 0 and no MIDI port left open. Then the
# message boxes, which on Windows are Win32's own: one that the instrument's return
# closes by itself, and one open while the main window is closed, which ends the
# program all the same (with a click on the panel behind it sending nothing). The boxes
# and the Load chooser belong to the main window: a click on it, or its activation as
# Alt+Tab does, leave them above it. Last, a settings file on the command line, and one
# that a second launch hands over.
#   tests/windows/demo-under-wine.sh BIN_FOLDER OUTPUT_FOLDER
set -u
bin="$1"; out="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$out"
log="$out/demo-under-wine.log"
fail() { echo "FAILED: $*"; echo "--- the demo's output:"; cat "$log"; kill "$pid" 2>/dev/null; exit 1; }
titles() { wmctrl -l | awk '{ id = $1; $1 = $2 = $3 = ""; sub (/^ +/, ""); print id " " $0 }'; }
window_titled() { titles | awk -v t="$1" '{ id = $1; $1 = ""; sub (/^ +/, ""); if ($0 == t) print id }' | head -1; }
wait_for_window() {   # TITLE [SECONDS, 30 unless given]
    for _ in $(seq $(( ${2:-30} * 4 ))); do [ -n "$(window_titled "$1")" ] && return 0; sleep 0.25; done
    return 1
}
# Window ids as numbers: wmctrl pads them with zeros, xprop does not.
number() { printf '%d' "$1"; }
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# *//p'; }
is_above() {   # UPPER LOWER: UPPER lies above LOWER in the window manager's stack
    local upper lower at=0 up=0 low=0 id
    upper="$(number "$1")"; lower="$(number "$2")"
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# *//; s/,/ /g'); do
        at=$((at + 1))
        [ "$(number "$id")" = "$upper" ] && up=$at
        [ "$(number "$id")" = "$lower" ] && low=$at
    done
    [ "$up" -gt 0 ] && [ "$low" -gt 0 ] && [ "$up" -gt "$low" ]
}
stays_above() {   # UPPER LOWER: above now, and for the next 1.5 s while what came is taken
    for _ in $(seq 7); do is_above "$1" "$2" || return 1; sleep 0.25; done
}
owned_by() {   # WINDOW OWNER: Wine makes an owned window transient for its owner, and keeps it off the task bar
    [ "$(number "$(transient_for "$1")")" = "$(number "$2")" ] && xprop -id "$1" _NET_WM_STATE | grep -q SKIP_TASKBAR
}

"$root/scripts/wine-run.sh" "$bin/ZelphoranDemo.exe" > "$log" 2>&1 &
pid=$!

wait_for_window "Zelphoran Connection" 60 || fail "no window \"Zelphoran Connection\""
window="$(window_titled "Zelphoran Connection")"

# Connected and read: the instrument has answered the search and the nine reads, and
# the search's progress window is gone.
for _ in $(seq 120); do
    grep -q "Zelphoran demo: ready" "$log" && ! wmctrl -l | grep -q "Checking connection" && break
    sleep 0.5
done
grep -q "Zelphoran demo: ready" "$log" || fail "the nine settings were not read"
sleep 1
import -window root "$out/demo-under-wine-connected.png"

# What the person sees: the lamp lit green on the window itself, drawn after the search
# (a window that is never drawn again still shows the grey lamp of its first picture).
import -window "$window" "$out/demo-under-wine-window.png"
lamp="$(convert "$out/demo-under-wine-window.png" -crop 1x1+780+15 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')"
red=$((16#${lamp:1:2})); green=$((16#${lamp:3:2}))
[ "$green" -gt $((red + 60)) ] || fail "the lamp is not lit on the window (pixel $lamp)"

# The MIDI monitor, opened with Ctrl+M, emptied with its Clear button, so that the
# lever's set frame is the one line going out (drawn in amber, as every outgoing line).
xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+m
wait_for_window "MIDI Monitor" 10 || fail "Ctrl+M opened no \"MIDI Monitor\" window"
monitor="$(window_titled "MIDI Monitor")"
sleep 1
xdotool mousemove --window "$monitor" 138 18 click 1   # Clear, the second button
sleep 0.5
outgoing() {   # pixels of the outgoing lines' amber in the monitor's window
    import -window "$monitor" "$1"
    convert "$1" -fuzz 8% -fill white -opaque "#e0b060" -fill black +opaque white -format "%[fx:round(mean*w*h)]" info:
}
[ "$(outgoing "$out/demo-under-wine-monitor-cleared.png")" -lt 20 ] || fail "the monitor's Clear left outgoing lines"

# The LFO key retrigger lever (on -> off), below the 30-pixel tab bar, as on Linux.
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 453 168 click 1
for _ in $(seq 40); do grep -q "setting 0F is now 0" "$log" && break; sleep 0.25; done
grep -q "setting 0F is now 0" "$log" || fail "the lever's click did not reach the instrument"
sleep 0.5
import -window root "$out/demo-under-wine-clicked.png"
xdotool windowactivate --sync "$monitor"
sleep 0.5
[ "$(outgoing "$out/demo-under-wine-monitor-lever.png")" -gt 100 ] \
    || fail "the lever's set frame did not appear in the MIDI monitor (demo-under-wine-monitor-lever.png)"

# The Load chooser (Ctrl+O): Wine's dialog is owned by a window of JUCE's, which the main
# window owns. Activated as Alt+Tab does, the main window stays below it.
xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+o
wait_for_window "Load settings" 15 || fail "Ctrl+O opened no \"Load settings\" chooser"
chooser="$(window_titled "Load settings")"
holder="$(transient_for "$chooser")"
[ -n "$holder" ] && owned_by "$holder" "$window" || fail "the Load chooser does not belong to the main window"
wmctrl -i -a "$window"
stays_above "$chooser" "$window" || fail "the main window came over its Load chooser"
import -window root "$out/demo-under-wine-chooser-over-the-window.png"
xdotool windowactivate --sync "$chooser" key Escape
for _ in $(seq 40); do [ -z "$(window_titled "Load settings")" ] && break; sleep 0.25; done
[ -z "$(window_titled "Load settings")" ] || fail "Escape left the Load chooser open"
echo "passed: the Load chooser stays above the main window"

# The main window closes with the monitor open: the program ends all the same.

wmctrl -i -c "$window"
for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "still running 15 s after the window manager closed it"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "ended with status $status"
grep -q "ended with 0 MIDI ports open" "$log" || fail "ports were left open"
echo "passed: connected, read, clicked, seen in the MIDI monitor, closed with status 0 and no port open"


# Unplugged ten seconds after the start and plugged back in three seconds later: the
# "Connection" box comes, and goes by itself when the instrument is back. The ten leave
# Wine's start and the first read time to end on a loaded machine (at three, an unplug
# in the middle of the read came once in CI, and a read that fails has a box of its own).
"$root/scripts/wine-run.sh" "$bin/ZelphoranDemo.exe" --unplug-after 10 --replug-after 13 > "$log" 2>&1 &
pid=$!
wait_for_window "Connection" || fail "no \"Connection\" box when the instrument was unplugged"
sed -n '/ready/q0; /unplugged/q1' "$log" \
    || fail "the editor had not read the nine settings when the instrument was unplugged, 10 s after the start"
import -window root "$out/demo-under-wine-disconnected.png"
for _ in $(seq 80); do [ -z "$(window_titled "Connection")" ] && break; sleep 0.25; done
[ -z "$(window_titled "Connection")" ] || fail "the \"Connection\" box stayed open after the instrument came back"
grep -q "plugged in again" "$log" || fail "the box went before the instrument came back"
wmctrl -i -c "$(window_titled "Zelphoran Connection")"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "ended with status $status after the returned instrument"

# A music program holds the instrument's port: the retry box names the port. A click on
# the panel behind the box sends nothing; closing the main window ends the program.
"$root/scripts/wine-run.sh" "$bin/ZelphoranDemo.exe" --held-for 600 > "$log" 2>&1 &
pid=$!
wait_for_window "No instrument found" || fail "no \"No instrument found\" box while the port is held"
sleep 1
import -window root "$out/demo-under-wine-port-in-use.png"
window="$(window_titled "Zelphoran Connection")"
xdotool mousemove --window "$window" 453 168 click 1
sleep 1
grep -q "setting 0F is now" "$log" && fail "a click behind the box reached the instrument"
start=$(date +%s%N)
wmctrl -i -c "$window"
for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 4 s after its main window was closed with a box open"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "ended with status $status when closed with a box open"
echo "passed: the box closed by the instrument's return; closed with a box open in $(( ($(date +%s%N) - start) / 1000000 )) ms, status 0"

# No instrument: the boxes belong to the main window. The retry box cancelled with
# Escape, then "Editing is disabled until a valid connection is made.": a click on the
# panel, and the main window activated as Alt+Tab does, leave it above the main window
# (it dropped behind at the click, and the panel waited for a box nobody saw).
"$root/scripts/wine-run.sh" "$bin/ZelphoranDemo.exe" --unplugged > "$log" 2>&1 &
pid=$!
wait_for_window "No instrument found" 60 || fail "no \"No instrument found\" box without an instrument"
window="$(window_titled "Zelphoran Connection")"
retry="$(window_titled "No instrument found")"
owned_by "$retry" "$window" || fail "the retry box does not belong to the main window"
xdotool windowactivate --sync "$retry" key Escape
for _ in $(seq 80); do
    box="$(window_titled "No instrument found")"
    [ -n "$box" ] && [ "$box" != "$retry" ] && break
    sleep 0.25
done
[ -n "$box" ] && [ "$box" != "$retry" ] || fail "no box after the retry box was cancelled"
owned_by "$box" "$window" || fail "the box does not belong to the main window"
xdotool mousemove --window "$window" 300 500 click 1
stays_above "$box" "$window" || fail "the box dropped behind the main window at a click on the panel"
import -window root "$out/demo-under-wine-box-after-a-click.png"
wmctrl -i -a "$window"
stays_above "$box" "$window" || fail "the main window came over its box when activated"
wmctrl -i -c "$window"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "ended with status $status when closed with the box open"
echo "passed: the boxes and the chooser belong to the main window and stay above it"

# A settings file on the command line (a .syx opened with the editor from Explorer), in
# a folder with letters outside ASCII and a blank: loaded once the editor is connected.
# A second launch with another file hands it over and ends with 0; the running editor
# loads it and shows no "Multiple instance" box.
syx() {   # FILE ARP_HOLD VELOCITY: the nine set frames, the demo's values but these two
    local frames="" command value
    for pair in 05:10 07:02 09:01 0F:01 25:$2 0B:00 0D:01 11:$3 13:02; do
        command="${pair%:*}"; value="${pair#*:}"
        frames="$frames\xF0\x00\x20\x6B\x04\x01\x00\x01\x$command\x$value\xF7"
    done
    mkdir -p "$(dirname "$1")"
    printf "$frames" > "$1"
}
files="$out/Synthés de Zoë"
syx "$files/first settings.syx" 01 01
syx "$files/second.syx" 00 02
windows_path() { "$root/scripts/wine-run.sh" winepath -w "$1" 2> /dev/null | tr -d '\r'; }
"$root/scripts/wine-run.sh" "$bin/ZelphoranDemo.exe" "$(windows_path "$files/first settings.syx")" > "$log" 2>&1 &
pid=$!
for _ in $(seq 120); do grep -q "setting 25 is now 1" "$log" && break; sleep 0.5; done
grep -q "setting 25 is now 1" "$log" || fail "the file on the command line was not loaded"
"$root/scripts/wine-run.sh" "$bin/ZelphoranDemo.exe" "$(windows_path "$files/second.syx")" > "$out/demo-under-wine-second.log" 2>&1
status=$?
[ "$status" = 0 ] || fail "the second launch ended with status $status"
for _ in $(seq 60); do grep -q "setting 11 is now 2" "$log" && break; sleep 0.25; done
grep -q "setting 11 is now 2" "$log" || fail "the file of the second launch was not loaded"
[ -z "$(window_titled "Multiple instance")" ] || fail "a \"Multiple instance\" box for a launch with a file"
import -window root "$out/demo-under-wine-opened-file.png"
wmctrl -i -c "$(window_titled "Zelphoran Connection")"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "ended with status $status after the files"
echo "passed: a settings file on the command line and one handed over by a second launch, loaded"
