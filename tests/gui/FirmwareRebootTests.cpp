// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFixture.h"
#include "container/CryptedFileWriter.h"
#include "firmware/HWUpdater.h"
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
