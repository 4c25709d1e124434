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

    openbox --sm-disable > "${TMPDIR:-/tmp}/openbox-display-$n.log" 2>&1 &
    virtual_display_pids+=($!)
    # The window manager is up once it has claimed the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    trap stop_virtual_display EXIT
}

stop_virtual_display() {
    kill "${virtual_display_pids[@]}" 2> /dev/null || true
    wait "${virtual_display_pids[@]}" 2> /dev/null || true
}
