# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the other scripts: starts a private virtual X display with a window
# manager (openbox), as on a desktop, and points DISPLAY at it. Both are ended
# when the sourcing script exits. Optional: VIRTUAL_DISPLAY_SIZE (1280x1024x24).

start_virtual_display() {
    local n
    for _ in $(seq 20); do
        n=$(( 90 + RANDOM % 400 ))
        [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
    done
    Xvfb ":$n" -screen 0 "${VIRTUAL_DISPLAY_SIZE:-1280x1024x24}" -nolisten tcp > /dev/null 2>&1 &
    virtual_display_pids=($!)
    export DISPLAY=":$n"
    for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
    if ! xdpyinfo > /dev/null 2>&1; then
        echo "The virtual display $DISPLAY did not start." >&2
        return 1
    fi

    # The window manager is ready to manage windows once it has run its start-up
    # command (it claims the root window a moment before that).
    local ready
    ready="$(mktemp -u)"
    openbox --sm-disable --startup "touch $ready" > "${TMPDIR:-/tmp}/openbox-display-$n.log" 2>&1 &
    virtual_display_pids+=($!)
    for _ in $(seq 100); do
        [ -e "$ready" ] && break
        sleep 0.1
    done
    rm -f "$ready"
    trap stop_virtual_display EXIT
}

stop_virtual_display() {
    kill "${virtual_display_pids[@]}" 2> /dev/null || true
    wait "${virtual_display_pids[@]}" 2> /dev/null || true
}
