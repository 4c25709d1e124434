// SPDX-License-Identifier: GPL-3.0-or-later
// The fault switches of the simulated instrument and of the virtual MIDI service that
// the update soak draws from.

#include "FirmwareTestSupport.h"
#include "firmware/LPC23XXUpdater.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>

using namespace FirmwareTest;

TEST (SimulatorFaults, EachAcknowledgementFaultHasItsEffectOnAnUpload)
{
    const ScopedAckTimeout timeout (400);
    struct Case
    {
        const char* name;
        SimulatedZelphoran::AckFault fault;
        bool completes;
        int packetsReceived;
    };
    const Case cases[] = {
        // Late but within the time-out: the upload goes on.
        { "late", SimulatedZelphoran::AckFault::late, true, 5 },
        // The second copy carries the counter of a message already answered: ignored.
        { "duplicated", SimulatedZelphoran::AckFault::duplicated, true, 5 },
        // Its status reads 02, which means nothing: the upload waits, then is given up.
        { "damaged", SimulatedZelphoran::AckFault::damaged, false, 2 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoaderRig rig;
        rig.instrument.setLateAckDelayMs (200);
        rig.instrument.setAckFault (2, c.fault);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (rig.upload (makeImage (5 * 28)), c.completes);
        EXPECT_EQ (rig.instrument.getDataPacketsReceived(), c.packetsReceived);
        EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty());
        if (c.fault == SimulatedZelphoran::AckFault::late)
        {
            EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 200.0);
        }
    }
}

TEST (SimulatorFaults, TheLineLosesOrDamagesMessagesAsItsSeedSays)
{
    const ScopedAckTimeout timeout (300);
    // Every message damaged: the loader answers the damaged frames as it must, and keeps
    // them apart from the computer's own protocol faults.
    {
        LoaderRig rig;
        rig.service.setLineFaults (rig.instrument.getDeviceId(), { 0.0, 1.0, 7 });
        EXPECT_FALSE (rig.upload (makeImage (3 * 28)));
        EXPECT_GT (rig.service.getMessagesDamaged(), 0);
        EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty());
        EXPECT_FALSE (rig.instrument.getLineDamageSeen().isEmpty());
    }
    // Every message lost: nothing arrives.
    {
        LoaderRig rig;
        rig.service.setLineFaults (rig.instrument.getDeviceId(), { 1.0, 0.0, 7 });
        EXPECT_FALSE (rig.upload (makeImage (28)));
        EXPECT_TRUE (rig.instrument.getReceived().empty());
        EXPECT_EQ (rig.service.getMessagesLost(), 1);
    }
    // The same seed damages the same bytes; damage flips one of bits 0..5 of one inner byte.
    std::vector<std::vector<unsigned char>> seen[2];
    for (auto& received : seen)
    {
        LoaderRig rig;
        rig.instrument.setSilent (true);
        rig.service.setLineFaults (rig.instrument.getDeviceId(), { 0.0, 0.5, 1234 });
        const auto frame = ackFrame (3, 0x00);
        for (int i = 0; i < 20; ++i)
            rig.output->sendMessageNow (frame);
        for (auto& m : rig.instrument.getReceived())
        {
            received.push_back (bytesOf (m));
            const auto original = bytesOf (frame);
            int flipped = 0;
            for (size_t b = 0; b < original.size(); ++b)
                if (const int x = original[b] ^ received.back()[b]; x != 0)
                {
                    EXPECT_TRUE (b > 0 && b + 1 < original.size() && (x & 0xc0) == 0 && (x & (x - 1)) == 0);
                    ++flipped;
                }
            EXPECT_LE (flipped, 1);
        }
    }
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (seen[0].size(), 20u);
}

TEST (SimulatorFaults, UnpluggedPluggedInAgainAndPowerCycled)
{
    using Mode = SimulatedZelphoran::Mode;
    struct Case
    {
        const char* name;
        bool reboot, neverReturn, waitForLoader;
        bool powerCycle;
        Mode after;
    };
    const Case cases[] = {
        { "normal firmware, plugged in again", false, false, false, false, Mode::normal },
        { "unplugged during its reboot: the loader comes up behind the cable", true, false, true, false, Mode::loader },
        { "a reboot that never ends, switched off and on", true, true, false, true, Mode::loader },
        { "normal firmware, switched off and on", false, false, false, true, Mode::normal },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VirtualMidiService service;
        SimulatedZelphoran instrument (service);
        instrument.setRebootDelayMs (50);
        instrument.setNeverReturnAfterReboot (c.neverReturn);
        auto output = service.openOutput (0);
        if (c.reboot)
            output->sendMessageNow (juce::MidiMessage (std::vector<unsigned char> { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x00, 0xf7 }.data(), 10));
        ASSERT_TRUE (waitUntil ([&] { return instrument.getRebootCount() == (c.reboot ? 1 : 0); }));
        output.reset();

        instrument.unplug();
        EXPECT_TRUE (service.getOutputDeviceNames().isEmpty());
        EXPECT_EQ (instrument.getMode(), Mode::off);
        if (c.waitForLoader)
            juce::Thread::sleep (150); // the reboot's own delay passes while unplugged
        if (c.powerCycle)
            instrument.powerCycle();
        else
            instrument.plugInAgain();
        EXPECT_EQ (service.getOutputDeviceNames(), juce::StringArray ("Zelphoran"));
        EXPECT_TRUE (waitUntil ([&] { return instrument.getMode() == c.after; }, 2000));
    }
}
