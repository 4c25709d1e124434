// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A whole firmware update against the simulated instrument on a virtual MIDI
// service, with scripted boxes and a firmware file of the test's own.

#include "FirmwareTestSupport.h"
#include "firmware/HWUpdater.h"
#include "ScopedGlobals.h"
#include "ScriptedDesktopServices.h"

#include <gtest/gtest.h>

namespace FirmwareTest
{
/** No port of the instrument is open and no upload is running. */
inline void expectNoPortOpen (const VirtualMidiService& service)
{
    EXPECT_EQ (HWUpdater::mInput, nullptr);
    EXPECT_EQ (HWUpdater::mOutput, nullptr);
    EXPECT_EQ (service.getNumOpenInputs(), 0);
    EXPECT_EQ (service.getNumOpenOutputs(), 0);
    EXPECT_FALSE (HWUpdater::mUpdater.IsUpdating());
}

/** The instrument in its normal firmware, and the firmware file
    under its built-in name in a folder of its own, holding an image
    of the given size. */
class UpdateFixture : public ::testing::Test
{
protected:
    explicit UpdateFixture (size_t imageSize) : payloadSize (imageSize) {}

    void SetUp() override
    {
        ASSERT_TRUE ((dir = folder.getFile()).createDirectory());
        firmware = dir.getChildFile (ZELPHORAN_FIRMWARE_FILE);
        payload = makeImage (payloadSize);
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

    void expectNoPortOpen() { FirmwareTest::expectNoPortOpen (service); }

    /** Arrival times of the messages with exactly these bytes. */
    std::vector<double> timesOf (const std::vector<unsigned char>& bytes) const
    {
        std::vector<double> times;
        for (auto& m : instrument->getReceived())
            if (bytesOf (m) == bytes)
                times.push_back (m.getTimeStamp());
        return times;
    }

    std::vector<double> identityRequestTimes() const { return timesOf ({ 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }); }
    std::vector<double> rebootMessageTimes() const
    {
        return timesOf ({ 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x00, 0xf7 });
    }

    ScopedGlobals globals;
    const size_t payloadSize;
    juce::TemporaryFile folder;
    juce::File dir;
    juce::File firmware;
    juce::MemoryBlock payload;
    VirtualMidiService service;
    std::unique_ptr<SimulatedZelphoran> instrument;
    ScriptedDesktopServices boxes;
};
} // namespace FirmwareTest
