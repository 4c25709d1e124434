// SPDX-License-Identifier: GPL-3.0-or-later
// The program's boxes and choosers belong to its main window: a real process of the
// demo on the test display, its main window clicked and then activated by the window
// manager (as Alt+Tab or a task bar button does) while a box or the Load chooser is
// open, and the box or chooser found still above it in the window manager's stack.

#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

using namespace DesktopTest;

namespace
{
/** The window the box is transient for, by its X id. */
juce::String transientFor (const juce::String& window)
{
    return windowProperty (window, "WM_TRANSIENT_FOR").fromLastOccurrenceOf ("#", false, false).trim();
}

/** Activates the main window through the window manager and waits until it is the
    active one: by then the window manager has raised it as far as it goes. */
bool bringForward (const juce::String& main)
{
    return activateWithWindowManager (main) && waitUntil ([&] { return sameWindow (activeWindow(), main); }, 10000);
}

/** The window stays above the main window: it is now, and does not drop below it
    while the window manager and the program take what came (a click, an activation). */
bool staysAbove (const juce::String& window, const juce::String& main)
{
    return isAbove (window, main) && ! waitUntil ([&] { return ! isAbove (window, main); }, 1500);
}

void shoot (DemoProcess& demo, const juce::String& name)
{
    run ({ "import", "-window", "root", demo.log.getSiblingFile (name).getFullPathName() });
}
} // namespace

TEST (BoxStacking, ABoxStaysAboveTheMainWindowWhenThePanelIsClickedAndTheWindowActivated)
{
    DemoProcess demo ("box-stacking.log", { "--unplugged" });
    ASSERT_TRUE (demo.started());
    const auto main = demo.findWindow ("Zelphoran Connection", 15000);
    ASSERT_TRUE (main.isNotEmpty());
    const auto box = demo.findWindow ("No instrument found", 30000);
    ASSERT_TRUE (box.isNotEmpty()) << demo.output();

    // Once the window manager has placed it (the search finds it by its name a moment
    // earlier, while the program is still making it): tied to the main window, and no
    // task bar button of its own.
    ASSERT_TRUE (waitUntil ([&] { return isAbove (box, main); }, 5000));
    EXPECT_TRUE (sameWindow (transientFor (box), main)) << windowProperty (box, "WM_TRANSIENT_FOR").toRawUTF8();
    EXPECT_TRUE (windowProperty (box, "_NET_WM_STATE").contains ("_NET_WM_STATE_SKIP_TASKBAR"));

    // A click on the panel behind it, then the main window activated as Alt+Tab does.
    clickInWindow (main, 453, 168);
    EXPECT_TRUE (staysAbove (box, main));
    ASSERT_TRUE (bringForward (main));
    EXPECT_TRUE (staysAbove (box, main));
    shoot (demo, "box-stacking-after-activation.png");

    ASSERT_TRUE (demo.closeWindow ("Zelphoran Connection"));
    EXPECT_TRUE (demo.waitForExit (15000));
    EXPECT_EQ (demo.exitCode(), 0u);
}

TEST (BoxStacking, TheLoadChooserStaysAboveTheMainWindowWhenItIsActivated)
{
    DemoProcess demo ("chooser-stacking.log");
    ASSERT_TRUE (demo.started());
    const auto main = demo.findWindow ("Zelphoran Connection", 15000);
    ASSERT_TRUE (main.isNotEmpty());
    ASSERT_TRUE (demo.waitForLine ("Zelphoran demo: ready", 60000)) << demo.output();
    ASSERT_TRUE (waitUntil ([&] { return demo.findWindow ("Checking connection with Zelphoran synthesizer", 0).isEmpty(); },
                            15000));

    run ({ "xdotool", "windowactivate", "--sync", main, "key", "--clearmodifiers", "ctrl+o" });
    const auto chooser = demo.findWindow ("Load settings", 15000);
    ASSERT_TRUE (chooser.isNotEmpty()) << demo.output();
    EXPECT_TRUE (waitUntil ([&] { return sameWindow (transientFor (chooser), main); }, 5000))
        << windowProperty (chooser, "WM_TRANSIENT_FOR").toRawUTF8();

    ASSERT_TRUE (bringForward (main));
    EXPECT_TRUE (staysAbove (chooser, main));
    shoot (demo, "chooser-stacking-after-activation.png");

    // Cancelled with Escape: nothing loaded, the editor runs on.
    run ({ "xdotool", "windowactivate", "--sync", chooser, "key", "--clearmodifiers", "Escape" });
    EXPECT_TRUE (waitUntil ([&] { return demo.findWindow ("Load settings", 0).isEmpty(); }, 10000));
    ASSERT_TRUE (demo.closeWindow ("Zelphoran Connection"));
    EXPECT_TRUE (demo.waitForExit (15000));
    EXPECT_EQ (demo.exitCode(), 0u);
}
