// SPDX-License-Identifier: GPL-3.0-or-later
// The demo program used as a person uses it: a real process on the display, clicked
// with xdotool at the pixel places of its controls. The simulated instrument reports
// every setting it takes and every read it answers on the demo's standard output;
// screenshots are left in the test output folder.

#include "DesktopTestSupport.h"
#include "ScopedChild.h"

#include <gtest/gtest.h>

#include <cstdlib>


using namespace DesktopTest;

namespace
{
const juce::String detectionTitle ("Checking connection with Zelphoran synthesizer");

/** Waits until the instrument has been found `searches` times in all, the modal
    detection window is gone and the nine settings have been read each time: the
    state in which a person sees the values and clicks. */
bool waitForConnectedAndRead (DemoProcess& demo, int searches)
{
    return waitUntil ([&]
    {
        return linesStartingWith (demo.log, "Zelphoran demo: ready, connected and the nine settings shown") >= searches
            && demo.findWindow (detectionTitle, 0).isEmpty();
    }, 60000);
}
} // namespace

TEST (DemoByHand, LeversKnobsAndTheLampWorkOnTheRealWindow)
{
    DemoProcess demo ("demo-by-hand.log");
    ASSERT_TRUE (demo.started());

    const auto window = demo.findWindow ("Zelphoran Connection", 15000);
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (waitForConnectedAndRead (demo, 1)) << demo.output();
    auto click = [&] (int cx, int cy) { clickInWindow (window, cx, cy); };
    auto shoot = [&] (const juce::String& name)
    {
        run ({ "import", "-window", "root", demo.log.getSiblingFile (name).getFullPathName() });
    };

    shoot ("demo-connected.png");

    // The tab content starts below the 30-pixel tab bar.
    click (439 + 14, 30 + 106 + 32);                   // LFO key retrigger: on -> off
    EXPECT_TRUE (demo.waitForLine ("setting 0F is now 0"));
    click (80 + 168 + 33, 30 + 220 + 16 + 32);         // receive channel: All -> channel 1
    EXPECT_TRUE (demo.waitForLine ("setting 05 is now 0"));
    click (80 + 42 + 33, 30 + 220 + 17 + 32);          // transmit channel: 3 -> 4
    EXPECT_TRUE (demo.waitForLine ("setting 07 is now 3"));
    click (381 + 58 + 14, 30 + 98 + 129 + 32);         // note priority: Last -> Low
    EXPECT_TRUE (demo.waitForLine ("setting 0B is now 1"));
    shoot ("demo-after-clicks.png");

    click (768 + 12, 15);                              // the lamp: search and read again
    ASSERT_TRUE (waitForConnectedAndRead (demo, 2)) << demo.output();
    click (381 + 58 + 14, 30 + 98 + 129 + 32);         // still connected: Low -> High
    EXPECT_TRUE (demo.waitForLine ("setting 0B is now 2"));
    shoot ("demo-after-connect.png");

    // Closed as a person closes it: through the window manager.
    EXPECT_TRUE (demo.isRunning());
    ASSERT_TRUE (demo.closeWindow ("Zelphoran Connection"));
    ASSERT_TRUE (demo.waitForExit (10000));
    EXPECT_EQ (demo.exitCode(), 0u);
    EXPECT_TRUE (demo.output().contains ("ended with 0 MIDI ports open")) << demo.output();
    // No window manager makes JUCE print BadAtom errors by the hundred; with one there are none.
    EXPECT_FALSE (demo.output().contains ("BadAtom")) << demo.output();
}

TEST (DemoByHand, ADisplayThatDiesEndsTheEditorWithOneLineAndStatusOne)
{
#if ! JUCE_LINUX
    GTEST_SKIP() << "an X server of its own, that the test ends: Linux's (Windows' desktop does not end under a program)";
#else
    // A display of its own, on a number that nobody uses, which the test can end.
    int number = 100 + (int) (juce::Time::getMillisecondCounter() % 400);
    while (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
        ++number;
    const auto display = ":" + juce::String (number);
    // Ended with the test on every path, a failed ASSERT included.
    ScopedChild server ({"Xvfb", display.toStdString(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE (server.started());
    ASSERT_TRUE (waitUntil ([&] { return juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists(); }, 10000));

    const auto ownDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    setenv ("DISPLAY", display.toRawUTF8(), 1);
    DemoProcess demo ("demo-display-dies.log");
    setenv ("DISPLAY", ownDisplay.toRawUTF8(), 1);
    ASSERT_TRUE (demo.started());
    ASSERT_TRUE (demo.waitForLine ("Zelphoran demo: ready", 60000)) << demo.output();

    server.kill(); // as an X server that crashes (SIGKILL): no goodbye to its clients
    ASSERT_TRUE (demo.waitForExit (10000)) << demo.output();
    EXPECT_EQ (demo.exitCode(), 1u);
    const auto output = demo.output();
    EXPECT_TRUE (output.contains ("Zelphoran Connection: the display went away (its X server ended); ending.")) << output;
    // That one line and nothing after it: no leak report, no assertion, no JUCE or Xlib message.
    EXPECT_TRUE (output.trimEnd().endsWith ("the display went away (its X server ended); ending.")) << output;
    EXPECT_FALSE (output.contains ("Leaked objects")) << output;
    EXPECT_FALSE (output.contains ("Assertion")) << output;
#endif
}
