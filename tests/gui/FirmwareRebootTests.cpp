// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFixture.h"
#include "container/CryptedFileWriter.h"
#include "firmware/HWUpdater.h"
#include "firmware/UploadTimeLeft.h"
#include "ui/HWUpdaterUpdateWindow.h"
#include "ScriptedDesktopServices.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace FirmwareTest;

namespace
{
/** Whole updates from the instrument's normal firmware, where the reboot into its
    loader takes its time: the procedure waits 5 s, then looks for the loader up to
    five more times. */
class FirmwareReboot : public UpdateFixture
{
protected:
    FirmwareReboot() : UpdateFixture (40 * 28 + 5) {}
};
} // namespace

TEST_F (FirmwareReboot, ALoaderSlowerThanTheFiveSecondWaitIsFoundByALaterSearch)
{
    // Back after 7 s: the first search after the wait (from about 5.1 s, two requests
    // a second apart) finds nothing; a later one finds the loader.
    instrument->setRebootDelayMs (7000);

    EXPECT_TRUE (HWUpdater::Update (&firmware));

    EXPECT_EQ (boxes.titles(), juce::StringArray ("Firmware update: complete"));
    EXPECT_EQ (instrument->getRebootCount(), 1);
    EXPECT_TRUE (instrument->isUploadComplete());
    EXPECT_EQ (instrument->getUploadedImage(), payload);
    EXPECT_TRUE (instrument->getProtocolViolations().isEmpty())
        << instrument->getProtocolViolations().joinIntoString ("; ");

    const auto reboots = rebootMessageTimes();
    ASSERT_EQ (reboots.size(), 1u);
    std::vector<double> afterReboot;
    for (auto t : identityRequestTimes())
        if (t > reboots[0])
            afterReboot.push_back (t - reboots[0]);

    // Nothing is asked during the 5 s wait; the first search after it gets no answer
    // (two requests), the next one is answered.
    ASSERT_GE (afterReboot.size(), 3u);
    EXPECT_GE (afterReboot[0], 5000.0);
    EXPECT_LT (afterReboot[0], 7000.0);
    EXPECT_GE (afterReboot.back(), 7000.0);
    expectNoPortOpen();
}

TEST_F (FirmwareReboot, ALoaderThatNeverComesBackEndsInTheUpdateErrorWithNoPortOpen)
{
    instrument->setNeverReturnAfterReboot (true);

    const double start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (HWUpdater::Update (&firmware));
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    ASSERT_EQ (boxes.boxes.size(), 1u) << boxes.titles().joinIntoString (", ");
    EXPECT_EQ (boxes.boxes[0].icon, MessageIcon::warning);
    EXPECT_EQ (boxes.boxes[0].title, "Update error");
    EXPECT_EQ (boxes.boxes[0].message, "Unable to prepare the zelphoran for update.\nPlease check your connections.");
    EXPECT_EQ (instrument->getRebootCount(), 1);
    EXPECT_FALSE (instrument->isUploadComplete());

    // The 5 s wait, then five searches of one silent port (1.1 s each at the least).
    EXPECT_GE (elapsed, 5000.0 + 5 * 1100.0);
    expectNoPortOpen();
}

TEST_F (FirmwareReboot, AnEmptyPayloadIsRefusedBeforeAnythingIsSent)
{
    // Header and separator only: a valid container with no firmware in it.
    const auto bytes = CryptedFileWriter::encipherFirmware (nullptr, 0, 0x5a);
    ASSERT_TRUE (firmware.replaceWithData (bytes.getData(), bytes.getSize()));

    EXPECT_FALSE (HWUpdater::Update (&firmware));

    ASSERT_EQ (boxes.boxes.size(), 1u) << boxes.titles().joinIntoString (", ");
    EXPECT_EQ (boxes.boxes[0].icon, MessageIcon::warning);
    EXPECT_EQ (boxes.boxes[0].title, "Checking error");
    EXPECT_EQ (boxes.boxes[0].message, "This file is not an kesmond crypted firmware file.");
    EXPECT_TRUE (instrument->getReceived().empty());
    EXPECT_EQ (instrument->getRebootCount(), 0);
    EXPECT_EQ (instrument->getMode(), SimulatedZelphoran::Mode::normal);
    expectNoPortOpen();
}

TEST_F (FirmwareReboot, TheRestartWaitShowsWhatGoesOnAndTheWindowsKeepBeingServed)
{
    // What a person sees during the wait, looked at on the message thread itself: a
    // timer there goes on ticking, so the windows are painted and answer clicks.
    struct Watcher final : juce::Timer
    {
        juce::StringArray seen;
        int ticksDuringTheWait = 0;
        double firstProgress = -1.0, lastProgress = -1.0;

        void timerCallback() override
        {
            auto& modals = *juce::ModalComponentManager::getInstance();
            for (int i = 0; i < modals.getNumModalComponents(); ++i)
            {
                auto* window = dynamic_cast<juce::AlertWindow*> (modals.getModalComponent (i));
                if (window == nullptr || window->getName() != "Restarting the Zelphoran")
                    continue;
                ++ticksDuringTheWait;
                // Its description is what a screen reader reads: the title, then the text.
                seen.addIfNotAlreadyThere (window->getDescription()
                                               .fromFirstOccurrenceOf (window->getName() + ". ", false, false)
                                               .upToFirstOccurrenceOf ("\n", false, false));
            }
        }
    } watcher;
    watcher.startTimer (50);

    EXPECT_TRUE (HWUpdater::Update (&firmware));
    watcher.stopTimer();

    EXPECT_EQ (watcher.seen, juce::StringArray ("Restarting the Zelphoran into its firmware loader..."));
    // The wait lasts 5 s: a timer of 50 ms ticks through most of it.
    EXPECT_GT (watcher.ticksDuringTheWait, 40);
    EXPECT_TRUE (instrument->isUploadComplete());

    // Nothing asked of the instrument while it restarts: the wait is the design's.
    const auto reboots = rebootMessageTimes();
    ASSERT_EQ (reboots.size(), 1u);
    for (auto t : identityRequestTimes())
        EXPECT_TRUE (t < reboots[0] || t >= reboots[0] + 5000.0) << t - reboots[0];
}

TEST (FirmwareUpdateWindow, TheStatusSaysThePercentageAndOnceItCanTheTimeLeft)
{
    const auto early = HWUpdater::UpdateWindow::statusText (0.01, UploadTimeLeft::estimate (0.01, 500.0));
    EXPECT_EQ (early, "Downloading the firmware, do not unplug or power off the Zelphoran...\n1 %");
    // 60 % after 6 s: 4 s more.
    const auto later = HWUpdater::UpdateWindow::statusText (0.6, UploadTimeLeft::estimate (0.6, 6000.0));
    EXPECT_EQ (later, "Downloading the firmware, do not unplug or power off the Zelphoran...\n60 %, about 4 s left");
    EXPECT_EQ (UploadTimeLeft::words (150), "about 3 min left");
    EXPECT_EQ (UploadTimeLeft::words (0), "less than a second left");
}
