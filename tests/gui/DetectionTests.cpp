#include "ProtocolBytes.h"
#include "ProtocolScriptedDevice.h"
#include "protocol/HWDetector.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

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

    ~Detection()
    {
        if (input != nullptr)
            input->stop();
        input.reset();
        output.reset();
        MidiService::setCurrent (nullptr);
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
