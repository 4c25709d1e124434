// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the window system's events and repaints flowing where JUCE leaves them
    waiting; one source per window system (WindowEventPumpX11.cpp, …Windows.cpp,
    …Mac.cpp), chosen by the build.

    X11: JUCE reads X events when the display connection's socket becomes readable.
    When other X calls (a repaint's sync, a property read) have already moved events
    from the socket into Xlib's own queue, the socket stays quiet and those events wait
    until something else arrives: a window manager's close request, for one, is then
    only seen when the mouse next moves. Xlib tells after each of its calls (its "after
    function"): the events it may have queued are handed to JUCE once that call is
    over, and nothing wakes while the program makes no X call.

    Windows: nothing waits. JUCE 7.0.5 draws a window's repaints at the screen's next
    refresh, as DXGI reports it, which never comes where DXGI knows no screen (Remote
    Desktop, a virtual machine, Wine); the build compiles JUCE's windowing with a
    repaint that invalidates the window at once (cmake/JuceLibrary.cmake).
*/
class WindowEventPump final : private juce::AsyncUpdater
{
public:
    WindowEventPump();
    ~WindowEventPump() override;

private:
    void handleAsyncUpdate() override;
    /** What the system family's constructor set up for this pump is let go. */
    void release();

    int displayFd = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowEventPump)
};
