#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the window system's events flowing on Linux.

    JUCE reads X events when the display connection's socket becomes readable. When
    other X calls (a repaint's sync, a property read) have already moved events from
    the socket into Xlib's own queue, the socket stays quiet and those events wait
    until something else arrives: a window manager's close request, for one, is then
    only seen when the mouse next moves. A short timer hands any such waiting events
    to JUCE. Elsewhere it does nothing.
*/
class WindowEventPump final : private juce::Timer
{
public:
    WindowEventPump();
    ~WindowEventPump() override;

private:
    void timerCallback() override;

    int displayFd = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowEventPump)
};
