// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: nothing waits. JUCE 7.0.5 drew a window's repaints at the screen's next
// refresh as DXGI reports it, which never comes where DXGI knows no screen (Remote
// Desktop, a virtual machine, Wine on a virtual display); the build's copy of JUCE's
// windowing invalidates the window at once instead (cmake/JuceLibrary.cmake), and
// Windows sends the WM_PAINT.

#include "WindowEventPump.h"

WindowEventPump::WindowEventPump() {}

void WindowEventPump::handleAsyncUpdate() {}
void WindowEventPump::release() {}
