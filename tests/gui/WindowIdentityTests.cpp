// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the desktop's tools see it: its title as a UTF-8 _NET_WM_NAME
// (what wmctrl and task bars read) and a WM_CLASS that ties it to the .desktop file.

#include "ui/MainAppWindow.h"
#include "ui/WindowIdentity.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
/** The StartupWMClass of the program's .desktop file. */
juce::String desktopFileClass()
{
    juce::StringArray lines;
    juce::File (ZELPHORAN_SOURCE_DIR).getChildFile ("packaging").findChildFiles (juce::File::findFiles, false, "*.desktop")
        .getFirst().readLines (lines);
    for (auto& line : lines)
        if (line.startsWith ("StartupWMClass="))
            return line.fromFirstOccurrenceOf ("=", false, false);
    return {};
}

struct XView
{
    XView() : display (XOpenDisplay (nullptr)) {}
    ~XView()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** A UTF-8 text property, or "(absent)". */
    juce::String utf8Property (::Window w, const char* name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
        if (XGetWindowProperty (display, w, XInternAtom (display, name, False), 0, 1024, False, AnyPropertyType,
                                &type, &format, &count, &after, &data) != Success || data == nullptr)
            return "(absent)";
        juce::String text = type == utf8 && format == 8 ? juce::String::fromUTF8 ((const char*) data, (int) count)
                                                        : juce::String ("(not UTF8_STRING)");
        XFree (data);
        return text;
    }

    juce::StringArray classHint (::Window w)
    {
        XClassHint hint {};
        if (XGetClassHint (display, w, &hint) == 0)
            return {};
        juce::StringArray result { hint.res_name, hint.res_class };
        XFree (hint.res_name);
        XFree (hint.res_class);
        return result;
    }

    Display* display;
};
} // namespace

TEST (WindowIdentity, TheMainWindowNamesItselfInUtf8AndCarriesTheDesktopFilesClass)
{
    XView x;
    ASSERT_NE (x.display, nullptr);
    ASSERT_EQ (desktopFileClass(), WindowIdentity::className);

    MainAppWindow window;
    ASSERT_NE (window.getPeer(), nullptr);
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();

    ASSERT_TRUE (window.getName().startsWith ("Zelphoran Connection"));   // the application's name
    EXPECT_EQ (x.utf8Property (handle, "_NET_WM_NAME"), window.getName());
    EXPECT_EQ (x.classHint (handle), juce::StringArray ("zelphoran-connection", desktopFileClass()));

    // A new title follows, letters beyond ASCII included.
    const auto title = juce::String::fromUTF8 ("Zelphoran Connection \xe2\x80\x93 B\xc3\xbchne");
    window.setName (title);
    EXPECT_EQ (x.utf8Property (handle, "_NET_WM_NAME"), title);
    EXPECT_EQ (x.utf8Property (handle, "_NET_WM_ICON_NAME"), title);
}
