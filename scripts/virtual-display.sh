# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the other scripts: a private virtual X display with a window manager
# (openbox), as on a desktop. Optional: VIRTUAL_DISPLAY_SIZE (1280x1024x24).
#
#   start_virtual_display   starts both and points DISPLAY at the display
#   stop_virtual_display    ends both, and returns once neither runs (at most 2 s)
#
# It sets no trap: whoever starts the display stops it, in a trap of its own.
#
# The display and its window manager run in a session of their own: Ctrl-C in the
# terminal goes to the terminal's foreground processes, and a display that took it
# would go away under the program it shows, which would then end as if the display
# had died. The server picks a free display number itself (-displayfd).

start_virtual_display() {
    local number_file ready
    number_file="$(mktemp)"
    setsid Xvfb -displayfd 3 -screen 0 "${VIRTUAL_DISPLAY_SIZE:-1280x1024x24}" -nolisten tcp \
        3> "$number_file" > /dev/null 2>&1 &
    virtual_display_pids=($!)
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.1
    done
    local number
    number="$(tr -dc '0-9' < "$number_file")"
    rm -f "$number_file"
    if [ -z "$number" ]; then
        echo "The virtual display did not start." >&2
        stop_virtual_display
        return 1
    fi
    export DISPLAY=":$number"

    # The window manager is ready to manage windows once it has run its start-up
    # command (it claims the root window a moment before that).
    ready="$(mktemp -u)"
    setsid openbox --sm-disable --startup "touch $ready" > "${TMPDIR:-/tmp}/openbox-display-$number.log" 2>&1 &
    virtual_display_pids+=($!)
    for _ in $(seq 100); do
        [ -e "$ready" ] && break
        sleep 0.1
    done
    rm -f "$ready"
}

stop_virtual_display() {
    [ ${#virtual_display_pids[@]} -gt 0 ] 2> /dev/null || return 0
    kill "${virtual_display_pids[@]}" 2> /dev/null || true
    local pid
    for _ in $(seq 20); do
        pid=""
        for p in "${virtual_display_pids[@]}"; do kill -0 "$p" 2> /dev/null && pid="$p"; done
        [ -z "$pid" ] && break
        sleep 0.1
    done
    kill -KILL "${virtual_display_pids[@]}" 2> /dev/null || true
    wait "${virtual_display_pids[@]}" 2> /dev/null || true
    virtual_display_pids=()
}
