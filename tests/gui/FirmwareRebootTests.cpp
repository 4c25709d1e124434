#include "FirmwareTestSupport.h"
#include "container/CryptedFileWriter.h"
#include "firmware/HWUpdater.h"
#include "platform/ScriptedDesktopServices.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace FirmwareTest;

namespace
{
/** Whole updates from the instrument's normal firmware, where the reboot into its
    loader takes its time: the procedure waits 5 s, then looks for the loader up to
    five more times. */
class FirmwareReboot : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File dir;
    juce::File firmware;
    juce::MemoryBlock payload;
    VirtualMidiService service;
    std::unique_ptr<SimulatedZelphoran> instrument;
    ScriptedDesktopServices boxes;

    void SetUp() override
    {
        ASSERT_TRUE ((dir = folder.getFile()).createDirectory());
        firmware = dir.getChildFile ("Zelphoran_Firmware_Release_V1.0.2.1.zfw");
        payload = makeImage (40 * 28 + 5);
        writeFirmwareFile (firmware, payload);

        MidiService::setCurrent (&service);
        instrument = std::make_unique<SimulatedZelphoran> (service);
    }

    void TearDown() override
    {
        instrument.reset();
        MidiService::setCurrent (nullptr);
        dir.deleteRecursively();
    }

    /** Arrival times of the messages with exactly these bytes. */
    std::vector<double> timesOf (const std::vector<unsigned char>& bytes) const
    {
        std::vector<double> times;
        for (auto& m : instrument->getReceived())
            if (bytesOf (m) == bytes)
                times.push_back (m.getTimeStamp());
        return times;
    }

    std::vector<double> identityRequests() const { return timesOf ({ 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }); }
    std::vector<double> rebootMessages() const { return timesOf ({ 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x00, 0xf7 }); }

    void expectNoPortOpen()
    {
        EXPECT_EQ (HWUpdater::mInput, nullptr);
        EXPECT_EQ (HWUpdater::mOutput, nullptr);
        EXPECT_EQ (service.getNumOpenInputs(), 0);
        EXPECT_EQ (service.getNumOpenOutputs(), 0);
        EXPECT_FALSE (HWUpdater::mUpdater.IsUpdating());
    }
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

    const auto reboots = rebootMessages();
    ASSERT_EQ (reboots.size(), 1u);
    std::vector<double> afterReboot;
    for (auto t : identityRequests())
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
