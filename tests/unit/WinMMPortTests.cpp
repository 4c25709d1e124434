// SPDX-License-Identifier: GPL-3.0-or-later
// The ports and the service over Windows' MIDI service (WinMM), against a scripted
// WinMM: what they do with each answer and report that WinMM gives, on any system.

#include "ScriptedWinMM.h"
#include "midi/WinMMInputPort.h"
#include "midi/WinMMMidiService.h"
#include "midi/WinMMOutputPort.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

/** The far end of a device: keeps what the computer sent it. */
class FarEnd final : public VirtualMidiDevice
{
public:
    void receivedFromComputer (const juce::MidiMessage& m) override
    {
        const juce::ScopedLock sl (lock);
        got.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    std::vector<Bytes> received() const
    {
        const juce::ScopedLock sl (lock);
        return got;
    }

private:
    mutable juce::CriticalSection lock;
    std::vector<Bytes> got;
};

/** What a port handed to the program: the messages, and the SysEx it dropped as cut. */
class Heard final : public MidiInputPortCallback
{
public:
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& m) override
    {
        if (onMessage)
            onMessage();
        const juce::ScopedLock sl (lock);
        got.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    void handleCutSysex (MidiInputPort*, int bytes) override
    {
        const juce::ScopedLock sl (lock);
        cuts.push_back (bytes);
    }

    std::vector<Bytes> messages() const
    {
        const juce::ScopedLock sl (lock);
        return got;
    }

    std::vector<int> cutSysex() const
    {
        const juce::ScopedLock sl (lock);
        return cuts;
    }

    std::function<void()> onMessage;

private:
    mutable juce::CriticalSection lock;
    std::vector<Bytes> got;
    std::vector<int> cuts;
};

Bytes sysexOf (size_t length)
{
    Bytes b { 0xf0, 0x7d };
    while (b.size() < length - 1)
        b.push_back ((juce::uint8) (b.size() & 0x7f));
    b.push_back (0xf7);
    return b;
}

juce::MidiMessage messageOf (const Bytes& b) { return juce::MidiMessage (b.data(), (int) b.size()); }

bool eventually (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

/** Two devices on a virtual desk, seen through the scripted WinMM. */
class WinMMPorts : public ::testing::Test
{
protected:
    WinMMPorts()
    {
        instrument = devices.plugIn ("Zelphoran MIDI 1", &far);
        other = devices.plugIn ("Keyboard", &otherFar);
    }

    ~WinMMPorts() override { devices.unplugAndForget (instrument), devices.unplugAndForget (other); }

    void send (const Bytes& bytes, VirtualMidiService::DeviceId from = -1)
    {
        devices.sendToComputer (from < 0 ? instrument : from, messageOf (bytes));
    }

    VirtualMidiService devices;
    FarEnd far, otherFar;
    VirtualMidiService::DeviceId instrument, other;
    ScriptedWinMM winmm { devices };
    WinMMMidiService service { winmm };
    Heard heard;
};
} // namespace

TEST_F (WinMMPorts, MessagesInAndOutWholeShortAndLongAndActiveSensingAsTheDriverPassesIt)
{
    auto input = service.openInput (0, &heard);
    auto output = service.openOutput (0);
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (input->getName(), "Zelphoran MIDI 1");
    input->start();

    // A SysEx over four buffers, a short message and Active Sensing, in order.
    const auto long4k = sysexOf (4096);
    send (long4k);
    send ({ 0x90, 0x3c, 0x40 });
    send ({ 0xfe });
    ASSERT_TRUE (eventually ([&] { return heard.messages().size() == 3; }));
    EXPECT_EQ (heard.messages(), (std::vector<Bytes> { long4k, { 0x90, 0x3c, 0x40 }, { 0xfe } }));

    // A driver that filters Active Sensing passes the rest on.
    winmm.filtersActiveSensing = true;
    send ({ 0xfe });
    send ({ 0xb0, 0x07, 0x64 });
    ASSERT_TRUE (eventually ([&] { return heard.messages().size() == 4; }));
    EXPECT_EQ (heard.messages().back(), (Bytes { 0xb0, 0x07, 0x64 }));

    const Bytes identity { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
    EXPECT_TRUE (output->sendMessageNow (messageOf (identity)));
    EXPECT_TRUE (output->sendMessageNow (juce::MidiMessage (0x80, 0x3c, 0x00)));
    EXPECT_EQ (far.received(), (std::vector<Bytes> { identity, { 0x80, 0x3c, 0x00 } }));

    input->stop();
    input.reset();
    output.reset();
    EXPECT_EQ (winmm.getOpenInputs(), 0);
    EXPECT_EQ (winmm.getOpenOutputs(), 0);
    EXPECT_EQ (winmm.getBuffersStillQueued(), 0);
    EXPECT_EQ (winmm.getOutputResets(), 0);   // closed without the notes-off of a reset
}

TEST_F (WinMMPorts, DevicesAreNamedAsJuceNamesThemAndAnOpenSaysWhyItFailed)
{
    devices.plugIn ("Keyboard", nullptr);
    EXPECT_EQ (service.getInputDeviceNames(), juce::StringArray ({ "Zelphoran MIDI 1", "Keyboard", "Keyboard-2" }));
    EXPECT_EQ (service.getOutputDeviceNames(), juce::StringArray ({ "Zelphoran MIDI 1", "Keyboard", "Keyboard-2" }));

    const struct
    {
        WinMM::Result answer;
        MidiService::OpenProblem problem;
    } cases[] = {
        { WinMM::allocated, MidiService::OpenProblem::inUse },     // another program holds it
        { WinMM::badDeviceId, MidiService::OpenProblem::failed },  // gone since the list was read
        { WinMM::noMem, MidiService::OpenProblem::failed },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        winmm.setOpenResult ("Zelphoran MIDI 1", c.answer);
        auto problem = MidiService::OpenProblem::none;
        EXPECT_EQ (service.openInput (0, &heard, &problem), nullptr);
        EXPECT_EQ (problem, c.problem);
        problem = MidiService::OpenProblem::none;
        EXPECT_EQ (service.openOutput (0, &problem), nullptr);
        EXPECT_EQ (problem, c.problem);
    }
    winmm.setOpenResult ("Zelphoran MIDI 1", WinMM::noError);

    // A buffer that cannot be prepared: nothing is left open or queued.
    winmm.failInputPrepareFrom (5, WinMM::noMem);
    auto problem = MidiService::OpenProblem::none;
    EXPECT_EQ (service.openInput (0, &heard, &problem), nullptr);
    EXPECT_EQ (problem, MidiService::OpenProblem::failed);
    EXPECT_EQ (winmm.getOpenInputs(), 0);
    EXPECT_EQ (winmm.getBuffersStillQueued(), 0);

    // Past the end of the list.
    EXPECT_EQ (service.openInput (3, &heard), nullptr);
    EXPECT_EQ (service.openOutput (3), nullptr);
}

TEST_F (WinMMPorts, ReportsAfterTheCloseReachNobody)
{
    // The service delivers reports it had queued after the port has gone: they must
    // not touch the port's memory (the sanitized build sees it if they do).
    winmm.repeatsReportsAfterClose = true;
    {
        auto input = service.openInput (0, &heard);
        ASSERT_NE (input, nullptr);
        input->start();
        send (sysexOf (100));
        send ({ 0x90, 0x3c, 0x40 });
        ASSERT_TRUE (eventually ([&] { return heard.messages().size() == 2; }));
        input->stop();
    }
    ASSERT_TRUE (winmm.waitUntilReportsDelivered());
    EXPECT_EQ (heard.messages().size(), 2u);
    EXPECT_TRUE (heard.cutSysex().empty());
}

TEST_F (WinMMPorts, ASysexThatFindsEveryBufferFullIsToldCutNeverPassedOnWithAPieceMissing)
{
    auto input = service.openInput (0, &heard);
    ASSERT_NE (input, nullptr);
    input->start();

    // 40 KB at once while the reports wait: the 32 KB of buffers fill, the rest is lost.
    winmm.holdReports (true);
    send (sysexOf (40000));
    ASSERT_TRUE (eventually ([&] { return winmm.getBuffersStillQueued() == 0; }));
    winmm.holdReports (false);
    ASSERT_TRUE (winmm.waitUntilReportsDelivered());
    EXPECT_TRUE (heard.messages().empty());

    // What fits in the buffers arrives whole, also while the reports wait; its start
    // tells the one before as cut.
    const auto fits = sysexOf (8000);
    winmm.holdReports (true);
    send (fits);
    send (sysexOf (20));
    ASSERT_TRUE (eventually ([&] { return winmm.getBuffersStillQueued() == WinMMInputPort::numBuffers - 9; }))
        << winmm.getBuffersStillQueued() << " buffers queued, " << heard.messages().size() << " messages heard";
    winmm.holdReports (false);
    ASSERT_TRUE (eventually ([&] { return heard.messages().size() == 2; }));
    EXPECT_EQ (heard.messages()[0], fits);
    EXPECT_EQ (heard.messages()[1], sysexOf (20));
    EXPECT_EQ (heard.cutSysex(), std::vector<int> { WinMMInputPort::numBuffers * WinMMInputPort::bufferSize });

    // A long one that trickles in: its middle finds every buffer full and is lost, its
    // end lands in buffers given back since. Joined, it would look whole.
    const auto trickled = sysexOf (40000);
    winmm.holdReports (true);
    winmm.receiveSysexBytes (0, Bytes (trickled.begin(), trickled.begin() + 34000));
    winmm.holdReports (false);
    ASSERT_TRUE (winmm.waitUntilReportsDelivered());
    winmm.receiveSysexBytes (0, Bytes (trickled.begin() + 34000, trickled.end()));
    send (sysexOf (20));
    ASSERT_TRUE (eventually ([&] { return heard.messages().size() == 3; }));
    EXPECT_EQ (heard.messages()[2], sysexOf (20));
    EXPECT_EQ (heard.cutSysex().size(), 2u);
    input->stop();
}

TEST_F (WinMMPorts, ACallbackThatWaitsHoldsUpNoOtherPortsClose)
{
    // The program's callback may wait for its message thread, which may be closing
    // another port meanwhile: that close must not wait for the callback.
    Heard otherHeard;
    auto input = service.openInput (0, &heard);
    auto otherInput = service.openInput (1, &otherHeard);
    ASSERT_NE (input, nullptr);
    ASSERT_NE (otherInput, nullptr);
    input->start();
    otherInput->start();

    juce::WaitableEvent inCallback, otherClosed;
    bool closedInTime = false;
    heard.onMessage = [&]
    {
        inCallback.signal();
        closedInTime = otherClosed.wait (5000);
    };
    send ({ 0x90, 0x3c, 0x40 });
    ASSERT_TRUE (inCallback.wait (5000));

    otherInput->stop();
    otherInput.reset();
    otherClosed.signal();
    ASSERT_TRUE (eventually ([&] { return heard.messages().size() == 1; }));
    EXPECT_TRUE (closedInTime);
    input->stop();
}

TEST_F (WinMMPorts, ARefusedLongMessageIsAFailedSendAndTheHeaderComesBack)
{
    auto output = service.openOutput (0);
    ASSERT_NE (output, nullptr);
    const auto sysex = sysexOf (64);

    winmm.longMessageResult = WinMM::notReady;
    EXPECT_FALSE (output->sendMessageNow (messageOf (sysex)));
    EXPECT_EQ (winmm.getBuffersStillQueued(), 0);
    EXPECT_EQ (winmm.getOutputHeadersPrepared(), 0);
    EXPECT_TRUE (far.received().empty());

    winmm.longMessageResult = WinMM::noError;
    EXPECT_TRUE (output->sendMessageNow (messageOf (sysex)));
    EXPECT_EQ (far.received(), std::vector<Bytes> { sysex });
}

TEST_F (WinMMPorts, ADeviceThatStopsTakingALongMessageFailsTheSendWithoutTheNotesOffOfAReset)
{
    auto output = service.openOutput (0);
    ASSERT_NE (output, nullptr);
    const auto sysex = sysexOf (64);

    // It goes half-way: the send gives up after twice the wire's time and the grace.
    winmm.outputStalled = true;
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (output->sendMessageNow (messageOf (sysex)));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) WinMMOutputPort::sysexGraceMs);
    EXPECT_EQ (winmm.getOutputResets(), 0);

    // While the service still holds that message, nothing more goes, at once.
    const auto refused = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (output->sendMessageNow (juce::MidiMessage (0x90, 0x3c, 0x40)));
    EXPECT_LT (juce::Time::getMillisecondCounter() - refused, 500u);

    // It comes back and takes the bytes: the port goes on, and closes with no reset.
    winmm.finishStalledMessages();
    ASSERT_TRUE (winmm.waitUntilReportsDelivered());
    EXPECT_TRUE (output->sendMessageNow (messageOf (sysex)));
    output.reset();
    EXPECT_EQ (winmm.getOutputResets(), 0);
    EXPECT_EQ (winmm.getBuffersStillQueued(), 0);

    // One that never comes back: only the close resets it, the one way to have the
    // buffer back and to close at all.
    output = service.openOutput (0);
    ASSERT_NE (output, nullptr);
    winmm.outputStalled = true;
    EXPECT_FALSE (output->sendMessageNow (messageOf (sysex)));
    EXPECT_FALSE (output->sendMessageNow (juce::MidiMessage (0x90, 0x3c, 0x40)));
    output.reset();
    EXPECT_EQ (winmm.getOutputResets(), 1);
    EXPECT_EQ (winmm.getBuffersStillQueued(), 0);
    EXPECT_EQ (winmm.getOpenOutputs(), 0);
}
