// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    How a desktop knows the main window. JUCE gives an X11 window its title only as
    WM_NAME, which task bars and window lists that read the EWMH _NET_WM_NAME show as
    "N/A", and a WM_CLASS made of the application's name. This sets _NET_WM_NAME to
    the window's title and WM_CLASS to the instance and class below, the class being
    the StartupWMClass of the program's .desktop file, so that a desktop ties the
    running window to its menu entry and icon. Nothing happens on other systems. One
    source per window system (WindowIdentityX11.cpp, …Windows.cpp, …Mac.cpp), chosen
    by the build.
*/
namespace WindowIdentity
{
    /** WM_CLASS: the instance name (the installed program's name) and the class. */
    extern const char* const instanceName;
    extern const char* const className;

    /** Sets both on the window's native window, if it has one; call it before the
        window is shown, and again when its title changes. */
    void apply (juce::Component& window);
}
