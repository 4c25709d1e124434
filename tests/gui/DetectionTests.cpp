// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtocolBytes.h"
#include "ProtocolScriptedDevice.h"
#include "ScopedGlobals.h"
#include "protocol/HWDetector.h"
#include "sim/OtherMakerDevice.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

using namespace ProtocolBytes;

namespace
{
/** Counts what arrives through the ports that findHardware hands over. */
class CountingCallback final : public MidiInputPortCallback
{
public:
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage&) override { ++count; }
    std::atomic<int> count { 0 };
};

/** A virtual service installed as the current one, and the ports a search hands over. */
struct Detection
{
    Detection() { MidiService::setCurrent (&service); }

    ScopedGlobals globals;   // made first, gone last

    ~Detection()
    {
        if (input != nullptr)
            input->stop();
        input.reset();
        output.reset();
    }

    bool find (unsigned char member2 = 0x01)
    {
        HWDetector::setLookedAfterFamily (0x04, 0x00);
        HWDetector::setLookedAfterMember (0x01, member2);
        const double start = juce::Time::getMillisecondCounterHiRes();
        const bool found = HWDetector::findHardware (&callback, &input, &output);
        finished = juce::Time::getMillisecondCounterHiRes();
        elapsedMs = finished - start;
        EXPECT_EQ (found, input != nullptr);
        EXPECT_EQ (found, output != nullptr);
        return found;
    }

    /** Runs the message loop until the handed-over input has delivered something. */
    bool inputDelivers()
    {
        for (int i = 0; i < 50 && callback.count == 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return callback.count > 0;
    }

    VirtualMidiService service;
    CountingCallback callback;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
    double elapsedMs = 0, finished = 0;
};

int identityRequestsTo (const SimulatedZelphoran& instrument)
{
    int n = 0;
    for (auto& m : instrument.getReceived())
        n += isIdentityRequest (m) ? 1 : 0;
    return n;
}

juce::String versionText()
{
    unsigned char a, b, c, d;
    HWDetector::getSoftwareRev (a, b, c, d);
    return juce::String (a) + "." + juce::String (b) + "." + juce::String (c) + "." + juce::String (d);
}

std::vector<ProtocolScriptedDevice::Reply> answerIdentity (std::vector<ProtocolScriptedDevice::Reply> replies,
                                                           const juce::MidiMessage& received)
{
    return isIdentityRequest (received) ? replies : std::vector<ProtocolScriptedDevice::Reply> {};
}

/** Reads the bar of the search's progress window as it is drawn, every 5 ms on the
    message thread while the window is up, and keeps each value that differs from the
    one before. */
class ProgressWatcher final : private juce::Timer
{
public:
    ProgressWatcher() { startTimer (5); }
    ~ProgressWatcher() override { stopTimer(); }

    std::vector<double> values;

private:
    void timerCallback() override
    {
        auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        if (window == nullptr || window->getName() != "Checking connection with Zelphoran synthesizer")
            return;

        for (auto* child : window->getChildren())
        {
            if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
            {
                // What a screen reader reads: the window's own progress value.
                auto* handler = bar->getAccessibilityHandler();
                auto* value = handler != nullptr ? handler->getValueInterface() : nullptr;
                if (value == nullptr)
                    return;

                const auto v = value->getCurrentValue();
                if (values.empty() || values.back() != v)
                    values.push_back (v);
            }
        }
    }
};
} // namespace

TEST (Detection, InstrumentBehindASilentOutputIsFoundAfterTwoRequestsToTheSilentOne)
{
    Detection d;
    ProtocolScriptedDevice silent (d.service, "Silent");
    SimulatedZelphoran instrument (d.service, "Zelphoran");

    ASSERT_TRUE (d.find());

    EXPECT_EQ (HWDetector::mFoundOut, 1);
    EXPECT_EQ (HWDetector::mFoundIn, 1);
    EXPECT_EQ (d.input->getName(), "Zelphoran");
    EXPECT_EQ (d.output->getName(), "Zelphoran");
    EXPECT_EQ (versionText(), "1.0.2.1");
    EXPECT_TRUE (d.inputDelivers()); // started, with the caller's callback

    const auto toSilent = silent.getReceived();
    ASSERT_EQ (toSilent.size(), 2u);
    EXPECT_TRUE (isIdentityRequest (toSilent[0]) && isIdentityRequest (toSilent[1]));
    const double first = toSilent[0].getTimeStamp(), second = toSilent[1].getTimeStamp();
    EXPECT_GE (second - first, 950.0);
    EXPECT_LE (second - first, 1300.0);
    // Then the silent port's one 100 ms look, the instrument's first look, the window closing.
    EXPECT_GE (d.finished - first, 1150.0);
    EXPECT_LE (d.finished - first, 1800.0);
    EXPECT_EQ (identityRequestsTo (instrument), 1);
}

TEST (Detection, DeviceId7FIsAcceptedAnd05RefusedAfterFiveAttempts)
{
    struct Case
    {
        unsigned char id;
        int requestsToFirst, foundOut;
    };

    for (auto c : { Case { 0x7f, 1, 0 }, Case { 0x05, 5, 1 } })
    {
        SCOPED_TRACE ((int) c.id);
        Detection d;
        SimulatedZelphoran first (d.service, "Zelphoran A");
        SimulatedZelphoran second (d.service, "Zelphoran B");
        first.setIdentityDeviceId (c.id);

        ASSERT_TRUE (d.find());
        EXPECT_EQ (HWDetector::mFoundOut, c.foundOut);
        EXPECT_EQ (HWDetector::mFoundIn, c.foundOut);
        EXPECT_EQ (identityRequestsTo (first), c.requestsToFirst);
    }
}

TEST (Detection, LoaderMemberCodeIsRefusedAtTheFirstLookUnlessLookedFor)
{
    Detection d;
    SimulatedZelphoran instrument (d.service, "Zelphoran");
    instrument.setMemberCodeOverride (0x01, 0x03);

    testing::internal::CaptureStdout();
    EXPECT_FALSE (d.find (0x01));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Device family member2 : 3 !\n");
    EXPECT_EQ (identityRequestsTo (instrument), 1);
    EXPECT_EQ (d.service.getNumOpenInputs(), 0);
    EXPECT_EQ (d.service.getNumOpenOutputs(), 0);

    EXPECT_TRUE (d.find (0x03));
}

TEST (Detection, ReplyOnInputOneWhileInputZeroCannotBeOpened)
{
    Detection d;
    VirtualMidiService::Options broken;
    broken.hasOutput = false;
    broken.inputOpens = false;
    ProtocolScriptedDevice unopenable (d.service, "Broken", broken);
    SimulatedZelphoran instrument (d.service, "Zelphoran");

    testing::internal::CaptureStdout();
    const bool found = d.find();
    const auto printed = testing::internal::GetCapturedStdout();

    ASSERT_TRUE (found);
    EXPECT_NE (printed.find ("Unable to open 0 \n"), std::string::npos);
    EXPECT_EQ (HWDetector::mFoundOut, 0);
    EXPECT_EQ (HWDetector::mFoundIn, 1);
    EXPECT_EQ (d.input->getName(), "Zelphoran");
    EXPECT_TRUE (d.inputDelivers());
}

TEST (Detection, NoOutputAtAllFailsAtOnce)
{
    Detection d;
    VirtualMidiService::Options inputOnly;
    inputOnly.hasOutput = false;
    ProtocolScriptedDevice keyboard (d.service, "Keyboard", inputOnly);

    EXPECT_FALSE (d.find());
    // Less than a single silent port would take (1.1 s): no request went anywhere.
    EXPECT_LT (d.elapsedMs, 1100.0);
    EXPECT_FALSE (HWDetector::mFound);
    EXPECT_EQ (d.service.getNumOpenInputs(), 0);
}

TEST (Detection, OtherSysExAndATruncatedReplyDoNotDisturbTheSearch)
{
    Detection d;
    ProtocolScriptedDevice device (d.service, "Zelphoran");
    device.setScript ([] (const juce::MidiMessage& m)
    {
        return answerIdentity ({ { message (frame (0x05, { 0x03 })) },
                                 { message ({ 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00, 0x01, 0x01, 0xf7 }) },
                                 { message (identityReply (0x01, 0x01, 0x01, { 1, 0, 3, 7 })), 20 } },
                               m);
    });

    ASSERT_TRUE (d.find());
    EXPECT_EQ (versionText(), "1.0.3.7");
    EXPECT_EQ (device.countReceived (identityRequest), 1);
}

TEST (Detection, InstrumentGoneBeforeItsPortsAreReopenedGivesNothing)
{
    // The instrument's output and input as two entries, so that its output can vanish
    // while its input stays: the search succeeds, the input reopens, the output cannot.
    Detection d;
    VirtualMidiService::Options outputOnly, inputOnly;
    outputOnly.hasInput = false;
    inputOnly.hasOutput = false;
    ProtocolScriptedDevice device (d.service, "Zelphoran out", outputOnly);
    const auto inputId = d.service.plugIn ("Zelphoran in", nullptr, inputOnly);
    device.setReplyDevice (inputId);

    auto& service = d.service;
    const auto outputId = device.getDeviceId();
    device.setScript ([&service, outputId] (const juce::MidiMessage& m)
    {
        auto replies = answerIdentity ({ { message (identityReply()) } }, m);
        if (! replies.empty())
            service.unplug (outputId);
        return replies;
    });

    EXPECT_FALSE (d.find());
    EXPECT_TRUE (HWDetector::mFound);
    EXPECT_EQ (d.service.getNumOpenInputs(), 0);
    EXPECT_EQ (d.service.getNumOpenOutputs(), 0);
}

TEST (Detection, OneByteMakersReplyGivesItsPortUpAtTheFirstLook)
{
    // A keyboard of a maker with a one-byte manufacturer ID answers with 15 bytes.
    Detection d;
    OtherMakerDevice keyboard (d.service, "Keyboard", OtherMakerDevice::ManufacturerId::oneByte);
    SimulatedZelphoran instrument (d.service, "Zelphoran");

    testing::internal::CaptureStdout();
    const bool found = d.find();
    const auto printed = testing::internal::GetCapturedStdout();

    ASSERT_TRUE (found);
    EXPECT_EQ (HWDetector::mFoundOut, 1);
    EXPECT_EQ (printed, "Device family member2 : 0 !\nDevice family member2 : 1 !\n");

    // One request to the keyboard; the instrument is asked at the next 100 ms look,
    // not after the second request a silent port gets a second later.
    const auto toKeyboard = keyboard.getIdentityRequestTimes();
    const auto toInstrument = instrument.getReceived();
    ASSERT_EQ (toKeyboard.size(), 1u);
    ASSERT_FALSE (toInstrument.empty());
    ASSERT_TRUE (isIdentityRequest (toInstrument.front()));
    const double gap = toInstrument.front().getTimeStamp() - toKeyboard.front();
    EXPECT_GE (gap, 95.0);
    EXPECT_LE (gap, 400.0);
}

TEST (Detection, AnotherFamilyOrMemberIsRefusedAtTheFirstLook)
{
    struct Case
    {
        const char* name;
        unsigned char family1, family2, member2;
        const char* printed;
    };
    const Case cases[] = {
        { "family 04 01", 0x04, 0x01, 0x01, "Device family member2 : 1 !\n" },
        { "family 05 00", 0x05, 0x00, 0x01, "Device family member2 : 1 !\n" },
        { "member 01 03", 0x04, 0x00, 0x03, "Device family member2 : 3 !\n" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Detection d;
        SimulatedZelphoran instrument (d.service, "Zelphoran");
        instrument.setFamilyCode (c.family1, c.family2);
        instrument.setMemberCodeOverride (0x01, c.member2);

        testing::internal::CaptureStdout();
        EXPECT_FALSE (d.find());
        EXPECT_EQ (testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ (identityRequestsTo (instrument), 1);
        EXPECT_LT (d.elapsedMs, 1000.0);
    }
}

TEST (Detection, ProgressFollowsTheSharesOfEachPort)
{
    // Five outputs, so each attempt is worth 1/25: one that cannot be opened (its five
    // shares at once), a silent one (one share at the time-out, the other four at the
    // next look), another maker (all five at the first look), an instrument under
    // device ID 05 (five attempts, no share) and the instrument.
    Detection d;
    VirtualMidiService::Options closed;
    closed.outputOpens = false;
    d.service.plugIn ("Closed", nullptr, closed);
    ProtocolScriptedDevice silent (d.service, "Silent");
    OtherMakerDevice keyboard (d.service, "Keyboard");
    SimulatedZelphoran other (d.service, "Zelphoran 05");
    other.setIdentityDeviceId (0x05);
    SimulatedZelphoran instrument (d.service, "Zelphoran");

    ProgressWatcher watcher;
    ASSERT_TRUE (d.find());
    EXPECT_EQ (HWDetector::mFoundOut, 4);

    // The first value can be gone before the window is first looked at.
    auto values = watcher.values;
    if (! values.empty() && values.front() == 0.0)
        values.erase (values.begin());

    const std::vector<double> expected { 5.0 / 25, 6.0 / 25, 10.0 / 25, 15.0 / 25 };
    ASSERT_EQ (values.size(), expected.size()) << ::testing::PrintToString (values);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (values[i], expected[i], 1e-9) << i;
}

TEST (Detection, ADeviceMovingTheIndexesBeforeThePortsAreReopenedGivesNothing)
{
    // The search saw the instrument at some index; by the time its ports are opened
    // again, a device was plugged in before it, or one before it went.
    struct Case
    {
        const char* name;
        bool plugIn;
    };

    for (auto c : { Case { "a device plugged in before it", true }, Case { "a device before it unplugged", false } })
    {
        SCOPED_TRACE (c.name);
        Detection d;
        OtherMakerDevice keyboard (d.service, "Keyboard");
        ProtocolScriptedDevice device (d.service, "Zelphoran");
        OtherMakerDevice after (d.service, "Another keyboard");
        if (c.plugIn)
            d.service.unplug (0);

        auto& service = d.service;
        const bool plugIn = c.plugIn;
        device.setScript ([&service, plugIn] (const juce::MidiMessage& m)
        {
            auto replies = answerIdentity ({ { message (identityReply()) } }, m);
            if (! replies.empty())
            {
                if (plugIn)
                    service.plugInAgain (0);
                else
                    service.unplug (0);
            }
            return replies;
        });

        EXPECT_FALSE (d.find());
        EXPECT_TRUE (HWDetector::mFound);
        EXPECT_EQ (d.service.getNumOpenInputs(), 0);
        EXPECT_EQ (d.service.getNumOpenOutputs(), 0);

        // With the desk as it stands now, the next search finds it.
        EXPECT_TRUE (d.find());
        EXPECT_EQ (d.input->getName(), "Zelphoran");
        EXPECT_EQ (d.output->getName(), "Zelphoran");
    }
}
