// SPDX-License-Identifier: GPL-3.0-or-later
// X11 (Linux, the BSDs): the window's EWMH name and its WM_CLASS.
#include "WindowIdentity.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void WindowIdentity::apply (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;

    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (handle == 0)
        return;

    // A connection of our own to the display JUCE uses ($DISPLAY): properties belong
    // to the window, whichever client sets them.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const auto title = window.getName().toStdString();
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    for (auto* name : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
        XChangeProperty (display, handle, XInternAtom (display, name, False), utf8, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (title.data()), (int) title.size());

    XClassHint hint;
    hint.res_name = const_cast<char*> (instanceName);
    hint.res_class = const_cast<char*> (className);
    XSetClassHint (display, handle, &hint);

    XSync (display, False);
    XCloseDisplay (display);
}
