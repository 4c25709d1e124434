// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    A virtual X display of this test process's own, with a window manager on it, for
    tests that need the keyboard focus: on the display that all tests share, a window
    opened by a test running beside them takes the focus away in the middle of a walk.

    JUCE opens its display once per process, on first use, from $DISPLAY, so the
    display is started on the first call, before this process opens any window, and
    lives until the process ends (ctest runs each test in a process of its own). The
    X server and the window manager end with the process however it ends.
*/
class PrivateDisplay final
{
public:
    /** Starts the display (once) and points $DISPLAY at it; false if Xvfb could not be
        started, in which case $DISPLAY is left as it was. */
    static bool use();

private:
    PrivateDisplay() = delete;
};
