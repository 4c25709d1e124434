#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the pictures of the user guide (docs/images/*.png) from the real demo editor
# on a virtual display of its own (2560x1440, so that the MIDI Monitor opens beside the
# main window), driven with xdotool as a person drives it, so that a change of the
# panel, a box or a window is one run away from the pictures:
#
#   scripts/screenshots.sh          every picture
#   scripts/screenshots.sh NAME...  only those (their names without .png; --list names them)
#
# Each picture is the window itself (import -window), or the main window with the box
# in front of it where the guide shows both; each is kept under 200 KB (a
# picture above that is stored in 256 colours, and one still above fails the run).
# The demo runs with a home and state folders of its own: nothing of the user's is
# read or changed. Every process started here is ended on every path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/took.sh

all_pictures=(editor-configuration editor-firmware midi-monitor choose-instrument
              update-offer update-question update-restart update-upload quit-anyway
              update-complete loader-offer damaged-firmware
              no-instrument-found editor-not-connected port-in-use)
if [ "${1:-}" = "--list" ]; then printf '%s\n' "${all_pictures[@]}"; exit 0; fi
for name in "$@"; do
    printf '%s\n' "${all_pictures[@]}" | grep -qx -- "$name" \
        || { echo "scripts/screenshots.sh: no picture '$name' (--list names them)" >&2; exit 2; }
done
wanted_names=("$@")
want() {
    [ ${#wanted_names[@]} -eq 0 ] && return 0
    local n
    for n in "$@"; do printf '%s\n' "${wanted_names[@]}" | grep -qx -- "$n" && return 0; done
    return 1
}

start=$SECONDS
scripts/setup.sh build test
took "setup" "$start"
start=$SECONDS
ZELPHORAN_TARGETS="ZelphoranDemo zelphoran_demo_firmware" scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug
took "build" "$start"

bin="$root/build/debug/bin"
images="$root/docs/images"
max_bytes=$((200 * 1024))
mkdir -p "$images" "$root/build"
# Below build/, on the same file system as the program: the damaged file's run links
# the program into a folder of its own.
# A fixed name, so that the paths a box shows stay the same from one run to the next.
work="$root/build/screenshots"
rm -rf "$work"
mkdir -p "$work"

demo_pid=""
source scripts/virtual-display.sh
end_all() {
    if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2> /dev/null; then
        kill "$demo_pid" 2> /dev/null || true
        for _ in $(seq 50); do kill -0 "$demo_pid" 2> /dev/null || break; sleep 0.1; done
        kill -KILL "$demo_pid" 2> /dev/null || true
        wait "$demo_pid" 2> /dev/null || true
    fi
    demo_pid=""
    stop_virtual_display
    rm -rf "$work"
}
trap end_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Room for the MIDI Monitor beside the main window.
VIRTUAL_DISPLAY_SIZE="${VIRTUAL_DISPLAY_SIZE:-2560x1440x24}"
start_virtual_display
echo "Virtual display $DISPLAY with a window manager."

# What went wrong, the demo's last lines, and the screen as it stood.
fail() {
    echo "scripts/screenshots.sh: $*" >&2
    [ -n "${log:-}" ] && tail -n 20 "$log" >&2
    import -window root "$root/build/screenshots-failed.png" 2> /dev/null \
        && echo "The screen then: build/screenshots-failed.png" >&2
    exit 1
}

# The demo, with folders of its own; log names its output.
start_demo() {
    local name="$1"; shift
    local program="${demo_program:-$bin/ZelphoranDemo}"
    mkdir -p "$work/$name/home" "$work/$name/run" "$work/$name/state" "$work/$name/data"
    chmod 700 "$work/$name/run"
    log="$work/$name.log"
    HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/run" XDG_STATE_HOME="$work/$name/state" \
        XDG_DATA_HOME="$work/$name/data" XDG_DATA_DIRS="$work/$name/data" \
        "$program" "$@" > "$log" 2>&1 &
    demo_pid=$!
    main_window="$(window_titled "Zelphoran Connection" 30)" || fail "the main window did not show ($name)"
}

# Ends the demo as a person does: its window closed through the window manager; a
# "Quit anyway?" during an upload answered with Quit.
end_demo() {
    [ -n "$demo_pid" ] || return 0
    local box
    wmctrl -i -c "$main_window" 2> /dev/null || true
    for _ in $(seq 100); do
        kill -0 "$demo_pid" 2> /dev/null || break
        box="$(window_titled "Quit anyway?" 0)" && press "$box" Return
        sleep 0.1
    done
    if kill -0 "$demo_pid" 2> /dev/null; then
        echo "The demo did not end with its window: ending it." >&2
        kill "$demo_pid" 2> /dev/null || true
    fi
    wait "$demo_pid" 2> /dev/null || true
    demo_pid=""
}

# The id of the demo's window of this title, waiting up to SECONDS (0: one look).
window_titled() {
    local title="$1" seconds="${2:-20}" id="" tries pattern
    tries=$(( seconds * 10 + 1 ))
    # xdotool takes a regular expression: the title as it stands ("Quit anyway?").
    pattern="^$(printf '%s' "$title" | sed 's/[][\\.*^$?+(){}|]/\\&/g')\$"
    for _ in $(seq "$tries"); do
        # xdotool stops with an X error when a window goes while it looks: look again.
        id="$(xdotool search --all --pid "$demo_pid" --name "$pattern" 2> /dev/null | head -n 1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$demo_pid" 2> /dev/null || return 1
        [ "$tries" -gt 1 ] && sleep 0.1
    done
    return 1
}

wait_gone() {
    for _ in $(seq 300); do
        window_titled "$1" 0 > /dev/null || return 0
        sleep 0.1
    done
    fail "the window \"$1\" stayed"
}

wait_line() {
    for _ in $(seq "${2:-600}"); do
        grep -q -- "$1" "$log" 2> /dev/null && return 0
        kill -0 "$demo_pid" 2> /dev/null || fail "the demo ended before \"$1\""
        sleep 0.1
    done
    fail "no line \"$1\""
}

# The demo connected, its settings shown, no search window left.
wait_ready() {
    wait_line "Zelphoran demo: ready"
    wait_gone "Checking connection with Zelphoran synthesizer"
}

press() { xdotool windowactivate --sync "$1" key --clearmodifiers "$2" 2> /dev/null || true; }

# Answers a box with a key, again until it has gone: a key that comes while the box
# is still taking the focus is lost.
answer() {
    local id="$1" key="$2"
    for _ in $(seq 10); do
        press "$id" "$key"
        for _ in $(seq 10); do
            xwininfo -id "$id" 2> /dev/null | grep -q "IsViewable" || return 0
            sleep 0.1
        done
    done
    fail "the box $id did not take $key"
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Grabs until two grabs in a row are the same (the window has painted), at most 2 s.
grab() {
    local id="$1" out="$2" previous="$work/previous.png"
    import -window "$id" "$previous"
    for _ in $(seq 10); do
        sleep 0.2
        import -window "$id" "$out"
        [ "$(compare -metric AE "$previous" "$out" null: 2>&1 || true)" = "0" ] && return 0
        mv "$out" "$previous"
    done
    mv "$previous" "$out"
}

# The picture into docs/images, under the size limit.
keep() {
    local raw="$1" name="$2" final="$images/$2.png" bytes
    convert "$raw" -strip -define png:compression-level=9 "$final"
    bytes="$(stat -c %s "$final")"
    if [ "$bytes" -gt "$max_bytes" ]; then
        convert "$raw" -strip -dither None -colors 256 -define png:compression-level=9 "PNG8:$final"
        bytes="$(stat -c %s "$final")"
    fi
    [ "$bytes" -le "$max_bytes" ] || fail "$final is $bytes bytes, over $max_bytes"
    printf '  docs/images/%-28s %4d KB  %s\n' "$name.png" $(( (bytes + 1023) / 1024 )) \
        "$(identify -format '%wx%h' "$final")"
}

# One window alone.
shoot() {
    want "$2" || return 0
    grab "$1" "$work/$2.png"
    keep "$work/$2.png" "$2"
}

# The main window's frame with what stands in front of it (a box), from the screen.
shoot_over_main() {
    want "$1" || return 0
    local x y w h
    sleep 0.3
    eval "$(xwininfo -id "$main_window" | awk '
        /Absolute upper-left X/ { print "x=" $NF } /Absolute upper-left Y/ { print "y=" $NF }
        /Width:/ { print "w=" $NF } /Height:/ { print "h=" $NF }')"
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/$1.png"
    keep "$work/$1.png" "$1"
}

# Places on the main window (its tab bar is 30 pixels high).
firmware_tab=(165 14)
configuration_tab=(50 14)
update_button=(616 284)
lfo_lever=(453 168)

echo "Pictures:"
start=$SECONDS

if want editor-configuration editor-firmware midi-monitor; then
    start_demo connected
    wait_ready
    shoot "$main_window" editor-configuration
    click "$main_window" "${firmware_tab[@]}"
    shoot "$main_window" editor-firmware
    if want midi-monitor; then
        click "$main_window" "${configuration_tab[@]}"
        click "$main_window" "${lfo_lever[@]}"
        wait_line "setting 0F is now 0"
        press "$main_window" ctrl+m
        monitor="$(window_titled "MIDI Monitor")" || fail "no MIDI Monitor"
        shoot "$monitor" midi-monitor
    fi
    end_demo
fi

if want choose-instrument; then
    start_demo two --second-instrument
    box="$(window_titled "Choose the instrument" 60)" || fail "no choice of instrument"
    sleep 0.5
    click "$box" 280 97   # its list of instruments, open
    sleep 0.5
    shoot_over_main choose-instrument
    press "$box" Escape   # the list closed, the first instrument kept
    answer "$box" Return
    wait_ready
    end_demo
fi

# The update button on an outdated instrument, at the slow instrument's pace so that
# the upload's time left can be read; closed during the upload.
if want update-offer update-question update-restart update-upload quit-anyway; then
    start_demo slow-update --outdated --slow
    box="$(window_titled "Firmware version" 60)" || fail "no start-up offer"
    shoot "$box" update-offer
    # Cancel leaves the instrument connected, its settings not read, as the offer does.
    answer "$box" Escape
    wait_gone "Firmware version"
    click "$main_window" "${firmware_tab[@]}"
    click "$main_window" "${update_button[@]}"
    box="$(window_titled "Firmware update")" || fail "no question before the update"
    shoot "$box" update-question
    answer "$box" Return
    restart="$(window_titled "Restarting the Zelphoran" 60)" || fail "no restart window"
    want update-restart && { sleep 0.5; import -window "$restart" "$work/update-restart.png"; keep "$work/update-restart.png" update-restart; }
    upload="$(window_titled "Firmware update:" 60)" || fail "no upload window"
    # The time left shows once 2 % went over: about 7 s at this pace.
    if want update-upload; then
        sleep 9
        import -window "$upload" "$work/update-upload.png"
        keep "$work/update-upload.png" update-upload
    fi
    wmctrl -i -c "$main_window"
    box="$(window_titled "Quit anyway?")" || fail "no Quit anyway? box"
    shoot "$box" quit-anyway
    end_demo
fi

# The start-up offer taken, at the demo's own pace, to the end of the update.
if want update-complete; then
    start_demo update --outdated
    box="$(window_titled "Firmware version" 60)" || fail "no start-up offer"
    answer "$box" Return
    box="$(window_titled "Firmware update: complete" 120)" || fail "the update did not complete"
    shoot "$box" update-complete
    # OK once the instrument has restarted, as the box asks: the demo's restarts by
    # itself two seconds after the upload.
    wait_line "received the firmware"
    answer "$box" Return
    wait_line "Zelphoran demo: ready"
    end_demo
fi

if want loader-offer; then
    start_demo loader --loader
    box="$(window_titled "Firmware update" 60)" || fail "no loader offer"
    shoot_over_main loader-offer
    answer "$box" Escape
    end_demo
fi

# A firmware file cut short beside the program: a folder of its own, with the
# program linked into it and the first 1000 bytes of the file.
if want damaged-firmware; then
    mkdir -p "$work/cut"
    ln "$bin/ZelphoranDemo" "$work/cut/ZelphoranDemo" 2> /dev/null || cp "$bin/ZelphoranDemo" "$work/cut/"
    head -c 1000 "$bin/Zelphoran_Firmware_Release_V1.0.2.1.zfw" > "$work/cut/Zelphoran_Firmware_Release_V1.0.2.1.zfw"
    demo_program="$work/cut/ZelphoranDemo"
    start_demo damaged
    demo_program=""
    wait_ready
    click "$main_window" "${firmware_tab[@]}"
    click "$main_window" "${update_button[@]}"
    box="$(window_titled "Firmware update")" || fail "no refusal of the damaged file"
    shoot "$box" damaged-firmware
    answer "$box" Return
    end_demo
fi

# Nothing found: the retry box, then the panel as it stands while not connected.
if want no-instrument-found editor-not-connected; then
    start_demo unplugged --unplugged
    box="$(window_titled "No instrument found" 90)" || fail "no retry box"
    shoot "$box" no-instrument-found
    answer "$box" Escape
    box="$(window_titled "No instrument found" 10)" && answer "$box" Return
    wait_gone "No instrument found"
    shoot "$main_window" editor-not-connected
    end_demo
fi

if want port-in-use; then
    start_demo held --held-for 600
    box="$(window_titled "No instrument found" 90)" || fail "no retry box"
    shoot "$box" port-in-use
    answer "$box" Escape
    box="$(window_titled "No instrument found" 10)" && answer "$box" Return
    end_demo
fi

took "pictures" "$start"
