// SPDX-License-Identifier: GPL-3.0-or-later
// The demo program used as a person uses it: a real process on the display, clicked
// with xdotool at the pixel places of its controls. The simulated instrument reports
// every setting it takes and every read it answers on the demo's standard output;
// screenshots are left in the test output folder.

#include "DesktopTestSupport.h"

#include <gtest/gtest.h>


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
