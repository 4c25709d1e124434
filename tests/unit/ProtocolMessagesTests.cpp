// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareTestSupport.h"
#include "InstrumentRig.h"
#include "ProtocolAnswerForwarder.h"
#include "ProtocolBytes.h"
#include "ProtocolScriptedDevice.h"
#include "RecordingOutput.h"
#include "protocol/ActionCode.h"
#include "protocol/SettingTable.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>

using namespace ProtocolBytes;
using Setting = SimulatedZelphoran::Setting;

namespace
{
// Leaves just the instrument open, for the tests that need no count of the answers delivered.
template <typename Instrument>
using Rig = InstrumentRig<Instrument, ProtocolAnswerForwarder>;

struct SettingCase
{
    const char* name;
    bool (*set) (MidiOutputPort*, unsigned char);
    bool (*get) (MidiOutputPort*, unsigned char*);
    unsigned char setCommand, requestCommand;
};

// The command bytes are written out rather than taken from SettingTable, so a wrong entry there
// can't make a wrong frame look right. In each row the request is the set command plus one.
const SettingCase settings[] = {
    { "channel in",         HWMessages::setChannelIn,          HWMessages::getChannelIn,          0x05, 0x06 },
    { "channel out",        HWMessages::setChannelOut,         HWMessages::getChannelOut,         0x07, 0x08 },
    { "audio gate",         HWMessages::setAudioGateThreshold, HWMessages::getAudioGateThreshold, 0x09, 0x0a },
    { "keyboard mode",      HWMessages::setKeyboardMode,       HWMessages::getKeyboardMode,       0x0b, 0x0c },
    { "legato",             HWMessages::setLegatoState,        HWMessages::getLegatoState,        0x0d, 0x0e },
    { "LFO retrigger",      HWMessages::setLFORetrig,          HWMessages::getLFORetrig,          0x0f, 0x10 },
    { "velocity curve",     HWMessages::setVelocityCurbNum,    HWMessages::getVelocityCurbNum,    0x11, 0x12 },
    { "aftertouch curve",   HWMessages::setAftertouchCurbNum,  HWMessages::getAftertouchCurbNum,  0x13, 0x14 },
    { "arpeggiator hold",   HWMessages::setArpHold,            HWMessages::getArpHold,            0x25, 0x26 },
};

/** The application's hand-over of answers, counting what it was given. */
struct CountingForwarder final : MidiInputPortCallback
{
    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override
    {
        forwarder.handleIncomingMidiMessage (source, message);
        // Counted after the forwarder has returned, so whoever sees the count knows that the
        // answer has already been handed on.
        ++delivered;
    }

    ProtocolAnswerForwarder forwarder;
    // Atomic because answers can arrive on another thread while the test polls it.
    std::atomic<int> delivered { 0 };
};
} // namespace

TEST (ProtocolMessages, SetFramesCarryTheSetCommandAndTheValue)
{
    RecordingOutput output;
    unsigned char counter = 0x05;

    for (auto& s : settings)
    {
        SCOPED_TRACE (s.name);
        // Set anew in each round. The values 05, 16, 27 and so on are far enough apart to show
        // that the frame carries this counter and not a fixed byte or a count of its own.
        SysexBuilder::static_request_counter = counter;
        s.set (&output, 0x03);
        // F0, five header bytes, the counter, the payload's length, the command, the value and F7.
        // The command is thus at index 8 and the value at 9, where the reading side looks for
        // them.
        EXPECT_EQ (of (output.sent().back()), (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, counter, 0x01,
                                                s.setCommand, 0x03, 0xf7 }));
        counter = (unsigned char) (counter + 0x11);
    }

    // Looking at the last frame alone would miss an extra one sent before it; the total shows that
    // each set sends exactly one.
    EXPECT_EQ (output.count(), std::size (settings));
}

TEST (ProtocolMessages, EveryGetIsAnsweredByItsSetCommand)
{
    Rig<SimulatedZelphoran> rig;
    rig.instrument.setActiveSensingPeriodMs (0);

    // Goes up by one for each setting, so an answer that belongs to another setting, or is left
    // from the read before, has the wrong value.
    unsigned char value = 0x21;
    for (auto& s : settings)
    {
        SCOPED_TRACE (s.name);
        // The cast relies on the simulator's settings being numbered by their set commands.
        rig.instrument.setSetting ((Setting) s.setCommand, value);
        // Empties the record so that the single message found below belongs to this read.
        rig.instrument.clearReceived();

        // Must be taken before the read, since building the request moves the counter on.
        const unsigned char counter = (unsigned char) SysexBuilder::static_request_counter;
        unsigned char read = 0;
        EXPECT_TRUE (s.get (rig.output.get(), &read));
        EXPECT_EQ (read, value);

        const auto received = rig.instrument.getReceived();
        ASSERT_EQ (received.size(), 1u);
        // A request has length 00 and no value, so it is ten bytes long, one fewer than a set
        // frame.
        EXPECT_EQ (of (received[0]), (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, counter, 0x00,
                                              s.requestCommand, 0xf7 }));
        ++value;
    }

    // And a set frame reaches the instrument's stored value.
    HWMessages::setArpHold (rig.output.get(), 0x01);
    unsigned char read = 0;
    EXPECT_TRUE (HWMessages::getArpHold (rig.output.get(), &read));
    EXPECT_EQ (read, 0x01);
}

TEST (ProtocolMessages, OnlyAnAnswerWithTheAwaitedCommandEndsTheWait)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool ends;
    };

    // An answer is known by being SysEx, by its command at index 8 and by a value at index 9;
    // maker and counter aren't compared. In the nine-byte case 0D stands at index 7, and in the
    // last one index 9 already holds F7, which ends the message and is no value.
    const Case cases[] = {
        { "the awaited command 0D", frame (0x0d, { 0x01 }, 0x12), true },
        { "another maker and counter", { 0xf0, 0x41, 0x10, 0x42, 0x12, 0x7f, 0x55, 0x01, 0x0d, 0x01, 0xf7 }, true },
        { "another command 0B", frame (0x0b, { 0x01 }), false },
        { "a Note On", { 0x90, 0x0d, 0x01 }, false },
        { "a Control Change", { 0xb0, 0x0d, 0x01 }, false },
        { "SysEx of 9 bytes", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x0d, 0xf7 }, false },
        { "command 0D with F7 at byte 9", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x0d, 0xf7 }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HWMessages::mResponse = 0x7e;
        HWMessages::mWaitedSysexCommand = 0x0d;
        // Raised last, so that the awaited command is in place by the time an answer can be taken.
        // The 7E above is a value that no case sends, which makes an untouched answer
        // recognisable.
        HWMessages::mWaitResponse = true;

        HWMessages::midiReceived (message (c.bytes));

        // A match both lowers the flag and stores the value; a message that doesn't match must do
        // neither, so that the read goes on waiting.
        EXPECT_EQ (HWMessages::mWaitResponse.load(), ! c.ends);
        EXPECT_EQ (HWMessages::mResponse.load(), c.ends ? 0x01 : 0x7e);
    }

    // With no read waiting, even the awaited answer is ignored.
    HWMessages::mResponse = 0x7e;
    HWMessages::mWaitResponse = false;
    HWMessages::midiReceived (message (frame (0x0d, { 0x02 })));
    EXPECT_EQ (HWMessages::mResponse.load(), 0x7e);
    EXPECT_FALSE (HWMessages::mWaitResponse.load());
}

TEST (ProtocolMessages, AnswersThatDoNotMatchOrComeLateLeaveTheReadFailed)
{
    InstrumentRig<ProtocolScriptedDevice, CountingForwarder> rig ("scripted");
    std::atomic<int> requests { 0 };
    rig.instrument.setScript ([&requests] (const juce::MidiMessage&)
    {
        // The first request gets three answers that do not match and the right one
        // too late; the next gets its answer at once.
        if (requests++ == 0)
            return std::vector<ProtocolScriptedDevice::Reply> {
                { message (frame (0x0b, { 0x01 })) },
                { message ({ 0x90, 0x3c, 0x64 }) },
                { message ({ 0xf0, 0x00, 0x20, 0x6b, 0x04, 0xf7 }) },
                { message (frame (0x0d, { 0x01 })), 600 },
            };
        // 02 differs from the late answer's 01, so the value read at the end tells which of the
        // two was taken.
        return std::vector<ProtocolScriptedDevice::Reply> { { message (frame (0x0d, { 0x02 })) } };
    });

    HWMessages::mResponse = 0x7e;
    unsigned char value = 0x55;
    const double start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (HWMessages::getLegatoState (rig.output.get(), &value));
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // The three unfitting answers come at once and must not cut the wait short. The right one is
    // held back for 600 ms, so the read has to give up between 450 ms and its arrival.
    EXPECT_GE (elapsed, 450.0);
    EXPECT_EQ (value, 0x55);

    // Once the late answer has been handed over, nothing that a read takes its value
    // from has changed: no read waits, and the stored answer is still the old one.
    ASSERT_TRUE (FirmwareTest::waitUntil ([&] { return rig.callback.delivered == 4; }, 2000));
    EXPECT_FALSE (HWMessages::mWaitResponse.load());
    EXPECT_EQ (HWMessages::mResponse.load(), 0x7e);

    // The next read gets its own answer, not the late one.
    EXPECT_TRUE (HWMessages::getLegatoState (rig.output.get(), &value));
    EXPECT_EQ (value, 0x02);
}

TEST (ProtocolMessages, AReadStartedDuringAnotherTakesItsWaitOver)
{
    Rig<SimulatedZelphoran> rig;
    rig.instrument.setActiveSensingPeriodMs (0);
    // Keeps the outer read's answer away long enough for the inner read to start while the outer
    // one is still waiting.
    rig.instrument.setAnswerDelayMs (30);
    rig.instrument.setSetting (Setting::channelIn, 0x04);
    rig.instrument.setSetting (Setting::keyboardMode, 0x02);

    bool innerResult = false;
    unsigned char inner = 0, outer = 0x55;
    auto* port = rig.output.get();
    // The call is only posted here and runs when messages are dispatched, which happens inside the
    // outer read's wait. The references to the locals hold because of that: the inner read is over
    // before the outer one returns, and innerResult is checked with no further dispatching.
    juce::MessageManager::callAsync ([&] { innerResult = HWMessages::getKeyboardMode (port, &inner); });

    // The outer read must not report the inner read's answer as its own.
    EXPECT_FALSE (HWMessages::getChannelIn (port, &outer));
    EXPECT_EQ (outer, 0x55);
    EXPECT_TRUE (innerResult);
    EXPECT_EQ (inner, 0x02);
}

TEST (ProtocolMessages, NoPortNoFrameAndNoWait)
{
    unsigned char value = 0x55;
    const int counter = SysexBuilder::static_request_counter;
    HWMessages::setLegatoState (nullptr, 1);
    EXPECT_FALSE (HWMessages::getLegatoState (nullptr, &value));
    EXPECT_FALSE (HWMessages::mWaitResponse.load());
    // An unchanged counter shows that no frame was even built, for the set or for the get.
    EXPECT_EQ (SysexBuilder::static_request_counter, counter);
    EXPECT_EQ (value, 0x55);
}

// The dispatch and SettingTable take a message by the code that starts it: a code that
// started another, or a command taken for a setting, would send the wrong thing.
TEST (ActionCodes, EachIsFiveCharactersAndNoneStartsAnother)
{
    std::vector<juce::String> codes{ActionCode::connect,   ActionCode::firmwareUpdate, ActionCode::save,
                                    ActionCode::load,      ActionCode::undo,           ActionCode::redo,
                                    ActionCode::readAgain, ActionCode::monitor};
    // Has to run while the list holds the commands alone, since the settings' codes added below
    // are meant to be found.
    for (auto& command : codes)
        EXPECT_EQ (SettingTable::byActionMessage (command), nullptr) << command;
    for (auto& s : SettingTable::all())
    {
        codes.push_back (s.actionCode);
        // Compares addresses: the code with a value behind it must lead to this very entry of the
        // table and not to one that looks like it.
        EXPECT_EQ (SettingTable::byActionMessage (ActionCode::withValue (s.actionCode, 1)), &s) << s.name;
    }

    for (auto& a : codes)
    {
        EXPECT_EQ (a.length(), 5) << a;
        // An entry is skipped by its address and not by its text, so two entries with the same
        // code are still caught. As the codes all have five characters, one can start another only
        // by being equal to it; the length check above is what keeps that so.
        for (auto& b : codes)
            EXPECT_TRUE (&a == &b || !b.startsWith (a)) << a << " starts " << b;
    }
}
