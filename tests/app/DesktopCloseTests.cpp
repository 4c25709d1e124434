// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the editor through the window manager while something modal runs: the
// search, the retry box, the firmware upload and its completion box. Each time the
// program must end by itself with status 0 and no MIDI port left open, the way a
// person closes it with the title bar's close button.

#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace DesktopTest;

namespace
{
const juce::String mainTitle ("Zelphoran Connection");

/** Closes the main window through the window manager and waits for the program to
    end; the bound is the time the step takes to reach its next safe point, with room
    for a loaded machine. */
void expectCleanExit (DemoProcess& demo, int boundMs = 10000)
{
    ASSERT_TRUE (demo.waitForExit (boundMs)) << demo.output();
    EXPECT_EQ (demo.exitCode(), 0u) << demo.output();
    EXPECT_TRUE (demo.output().contains ("ended with 0 MIDI ports open")) << demo.output();
    // No window manager makes JUCE print BadAtom errors by the hundred; with one there are none.
    EXPECT_FALSE (demo.output().contains ("BadAtom")) << demo.output();
}

void closeAndExpectCleanExit (DemoProcess& demo, int boundMs = 10000)
{
    ASSERT_TRUE (demo.closeWindow (mainTitle));
    expectCleanExit (demo, boundMs);
}

/** Answers the box of this title with the Return key, pressed again if the box had
    not taken the keyboard yet, as a person would. */
void answerWithReturn (DemoProcess& demo, const juce::String& title)
{
    const auto box = demo.findWindow (title, 60000);
    ASSERT_TRUE (box.isNotEmpty()) << title;
    bool answered = false;
    for (int attempt = 0; attempt < 10 && ! answered; ++attempt)
    {
        run ({ "xdotool", "windowactivate", "--sync", box, "key", "--clearmodifiers", "Return" });
        answered = waitUntil ([&] { return demo.findWindow (title, 0).isEmpty(); }, 2000);
    }
    ASSERT_TRUE (answered) << title;
}

/** Accepts the start-up offer to update the outdated firmware. */
void acceptUpdateOffer (DemoProcess& demo)
{
    answerWithReturn (demo, "Firmware version");
}
} // namespace

TEST (DesktopClose, DuringTheStartUpSearch)
{
    DemoProcess demo ("close-during-search.log");
    ASSERT_TRUE (demo.started());
    // The search looks at a silent device for about a second before the instrument.
    ASSERT_TRUE (demo.findWindow ("Checking connection with Zelphoran synthesizer", 15000).isNotEmpty());

    closeAndExpectCleanExit (demo);
}

TEST (DesktopClose, DuringTheRetryBox)
{
    DemoProcess demo ("close-during-retry-box.log", { "--unplugged" });
    ASSERT_TRUE (demo.started());
    ASSERT_TRUE (demo.findWindow ("No instrument found", 30000).isNotEmpty());

    closeAndExpectCleanExit (demo);
}

// Not a close, but the same box: a music program holds the instrument's port through
// the start-up search; once it lets go, the open retry box closes by itself and the
// editor connects and reads each setting once, as for an instrument plugged in.
TEST (DesktopClose, ThePortLetGoOfWhileTheRetryBoxIsOpenClosesTheBoxAndConnects)
{
    DemoProcess demo ("held-port-let-go.log", { "--held-for", "3" });
    ASSERT_TRUE (demo.started());
    ASSERT_TRUE (demo.findWindow ("No instrument found", 30000).isNotEmpty()) << demo.output();

    ASSERT_TRUE (demo.waitForLine ("Zelphoran demo: ready, connected and the nine settings shown", 15000)) << demo.output();
    EXPECT_TRUE (waitUntil ([&] { return demo.findWindow ("No instrument found", 0).isEmpty(); }, 5000));
    EXPECT_EQ (linesStartingWith (demo.log, "Zelphoran: setting 05 read as"), 1) << demo.output();
    EXPECT_EQ (linesStartingWith (demo.log, "Zelphoran: setting 13 read as"), 1) << demo.output();
}

TEST (DesktopClose, DuringTheFirmwareUploadLeavesTheInstrumentInItsLoader)
{
    DemoProcess demo ("close-during-upload.log", { "--outdated" });
    ASSERT_TRUE (demo.started());
    acceptUpdateOffer (demo);
    ASSERT_TRUE (demo.findWindow ("Firmware update:", 60000).isNotEmpty()) << demo.output();

    // The close asks once during the upload; Return is its "Quit".
    ASSERT_TRUE (demo.closeWindow (mainTitle));
    answerWithReturn (demo, "Quit anyway\\?");   // the title is a pattern
    expectCleanExit (demo);
    EXPECT_TRUE (demo.output().contains ("the instrument waits in its firmware loader")) << demo.output();
}

TEST (DesktopClose, DuringTheUpdateCompleteBox)
{
    DemoProcess demo ("close-during-complete-box.log", { "--outdated" });
    ASSERT_TRUE (demo.started());
    acceptUpdateOffer (demo);
    ASSERT_TRUE (demo.findWindow ("Firmware update: complete", 90000).isNotEmpty()) << demo.output();

    closeAndExpectCleanExit (demo);
}

//==============================================================================
// Ctrl-C in the terminal, a desktop's SIGTERM at logout and SIGHUP from a closed
// terminal take the close button's road: the same clean end, status 0.
class SignalDuring : public ::testing::TestWithParam<int>
{
protected:
    void signalAndExpectCleanExit (DemoProcess& demo)
    {
        ASSERT_TRUE (demo.sendSignal (GetParam()));
        expectCleanExit (demo);
    }
};

TEST_P (SignalDuring, TheStartUpSearch)
{
    DemoProcess demo ("signal-" + juce::String (GetParam()) + "-during-search.log");
    ASSERT_TRUE (demo.started());
    ASSERT_TRUE (demo.findWindow ("Checking connection with Zelphoran synthesizer", 15000).isNotEmpty());

    signalAndExpectCleanExit (demo);
}

TEST_P (SignalDuring, TheRetryBox)
{
    DemoProcess demo ("signal-" + juce::String (GetParam()) + "-during-retry-box.log", { "--unplugged" });
    ASSERT_TRUE (demo.started());
    ASSERT_TRUE (demo.findWindow ("No instrument found", 30000).isNotEmpty());

    signalAndExpectCleanExit (demo);
}

TEST_P (SignalDuring, TheFirmwareUpload)
{
    DemoProcess demo ("signal-" + juce::String (GetParam()) + "-during-upload.log", { "--outdated" });
    ASSERT_TRUE (demo.started());
    acceptUpdateOffer (demo);
    ASSERT_TRUE (demo.findWindow ("Firmware update:", 60000).isNotEmpty()) << demo.output();

    signalAndExpectCleanExit (demo);
    EXPECT_TRUE (demo.output().contains ("the instrument waits in its firmware loader")) << demo.output();
}

INSTANTIATE_TEST_SUITE_P (DesktopClose, SignalDuring, ::testing::Values (SIGINT, SIGTERM, SIGHUP),
                          [] (const ::testing::TestParamInfo<int>& param)
                          {
                              return param.param == SIGINT ? "SIGINT" : param.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                          });
