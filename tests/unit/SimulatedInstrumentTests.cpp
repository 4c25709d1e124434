// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareTestSupport.h"
#include "InstrumentRig.h"
#include "MidiRecorder.h"
#include "protocol/SysexBuilder.h"
#include "protocol/SysexData.h"
#include "sim/OtherMakerDevice.h"
#include "sim/SimulatedDesk.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Bytes = std::vector<unsigned char>;

bool isSysEx (const juce::MidiMessage& m) { return m.isSysEx(); }

/** The simulated instrument, its messages kept by a recorder, Active Sensing off. */
struct Rig : InstrumentRig<SimulatedZelphoran, MidiRecorder>
{
    Rig() { instrument.setActiveSensingPeriodMs (0); }
};

// The MIDI identity request: 7e marks a universal message, 7f addresses any device, 06 01 asks who
// is there. A reply has 06 02 in the same place.
const Bytes identityRequest { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
} // namespace

TEST (SimulatedInstrument, AnswersIdentityOnTheMidiThreadNotTheMessageThread)
{
    Rig rig;
    // The four numbers come back as bytes 12 to 15 of the reply, 01 00 00 09, just before the
    // closing f7. Bytes 5 to 7 are the manufacturer ID, and bytes 8 and 9 the family code, which
    // FamilyCodeCanBeSet changes.
    rig.instrument.setFirmwareVersion (1, 0, 0, 9);
    rig.output->sendMessageNow (juce::MidiMessage (identityRequest.data(), 6));

    auto reply = rig.callback.waitFor (isSysEx);
    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (bytesOf (*reply), (Bytes { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00,
                                         0x01, 0x01, 0x01, 0x00, 0x00, 0x09, 0xf7 }));
    // Code that blocks the message thread while it waits for an answer would never get one that
    // had to be delivered on that thread.
    EXPECT_FALSE (rig.callback.sawMessageThread());
}

TEST (OtherMakerDevice, AnswersTheIdentityRequestWithItsMakersReply)
{
    struct Case
    {
        const char* name;
        OtherMakerDevice::ManufacturerId id;
        Bytes reply;
    };
    // A manufacturer ID that begins with 00 takes three bytes, any other takes one, so what
    // follows it sits two bytes earlier in the second reply: 15 bytes in all against 17.
    const Case cases[] = {
        { "three-byte manufacturer ID", OtherMakerDevice::ManufacturerId::threeBytes,
          { 0xf0, 0x7e, 0x7f, 0x06, 0x02, 0x00, 0x01, 0x5f, 0x19, 0x00, 0x22, 0x00, 0x01, 0x03, 0x00, 0x00, 0xf7 } },
        { "one-byte manufacturer ID", OtherMakerDevice::ManufacturerId::oneByte,
          { 0xf0, 0x7e, 0x7f, 0x06, 0x02, 0x47, 0x31, 0x00, 0x19, 0x00, 0x01, 0x00, 0x02, 0x00, 0xf7 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstrumentRig<OtherMakerDevice, MidiRecorder> rig ("Keyboard", c.id);
        rig.output->sendMessageNow (juce::MidiMessage (identityRequest.data(), (int) identityRequest.size()));

        const auto reply = rig.callback.waitFor (isSysEx);
        ASSERT_TRUE (reply.has_value());
        EXPECT_EQ (bytesOf (*reply), c.reply);
        EXPECT_EQ (rig.instrument.getIdentityRequestTimes().size(), 1u);
    }
}

TEST (SimulatedDesk, PlugsItsDevicesInTheirOrder)
{
    struct Case
    {
        const char* name;
        bool withThreeByteKeyboard, withInstrument;
        juce::StringArray ports;
    };
    // Two devices are there in all three cases; leaving one of the others out closes the gap and
    // keeps the order of the rest. Without the three-byte keyboard the instrument is therefore
    // port 2, not 3.
    const Case cases[] = {
        { "every device", true, true,
          { "Midi Through Port-0", "USB Keystation 49", "Arvel KX-61 MIDI 1", "Zelphoran MIDI 1" } },
        { "no three-byte keyboard", false, true, { "Midi Through Port-0", "Arvel KX-61 MIDI 1", "Zelphoran MIDI 1" } },
        { "no instrument", true, false, { "Midi Through Port-0", "USB Keystation 49", "Arvel KX-61 MIDI 1" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimulatedDesk::Options options;
        options.withThreeByteKeyboard = c.withThreeByteKeyboard;
        options.withInstrument = c.withInstrument;
        SimulatedDesk desk (options);

        const auto ports = c.ports.joinIntoString (", ");
        EXPECT_EQ (desk.getService().getInputDeviceNames().joinIntoString (", "), ports);
        EXPECT_EQ (desk.getService().getOutputDeviceNames().joinIntoString (", "), ports);
        EXPECT_EQ (desk.getInstrument() != nullptr, c.withInstrument);
    }
}

TEST (SimulatedDesk, GivesTheInstrumentItsTimings)
{
    {
        // An answer delay of an hour: the message waits, where none would let it through at once.
        SimulatedDesk::Options options;
        options.answerDelayMs = 3600 * 1000;
        SimulatedDesk desk (options);
        // Ports count from 0, and the test relies on the default desk having all four devices: 3
        // is then the instrument, plugged in last.
        auto output = desk.getService().openOutput (3);
        ASSERT_NE (output, nullptr);
        output->sendMessageNow (juce::MidiMessage (identityRequest.data(), (int) identityRequest.size()));
        EXPECT_FALSE (desk.getInstrument()->waitUntilMessagesTaken (200));
    }
    {
        // A reboot delay of an hour: well past the instrument's own second, it is still
        // rebooting.
        SimulatedDesk::Options options;
        options.rebootDelayMs = 3600 * 1000;
        SimulatedDesk desk (options);
        auto& instrument = *desk.getInstrument();
        auto output = desk.getService().openOutput (3);
        ASSERT_NE (output, nullptr);
        // Counter, payload length and command are all 00: the exact form that
        // RebootMessageMustBeExact shows to be required.
        const Bytes reboot { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x00, 0xf7 };
        output->sendMessageNow (juce::MidiMessage (reboot.data(), (int) reboot.size()));
        ASSERT_TRUE (FirmwareTest::waitUntil ([&] { return instrument.getMode() == SimulatedZelphoran::Mode::rebooting; }, 10000));
        juce::Thread::sleep (SimulatedZelphoran::defaultRebootDelayMs + 500);
        EXPECT_EQ (instrument.getMode(), SimulatedZelphoran::Mode::rebooting);
        // Counted when the reboot begins, not when it ends: the instrument is still rebooting here
        // and the count is already 1.
        EXPECT_EQ (instrument.getRebootCount(), 1);
    }
}

TEST (SimulatedInstrument, StoresSetFramesAndAnswersGetsWithTheSetCommandAndTheCounter)
{
    Rig rig;
    unsigned char value = 12;
    // 0x05 stores the channel and 0x06, the set command plus 1, asks for it. The set frame gets no
    // answer, so the first SysEx to arrive is the answer to the get.
    rig.send (SysexBuilder (0x05, &value, 1, 0x01, false));
    // The builder takes its counter from this static, which the tests share, so it is set right
    // before the frame it is meant for. 0x41 comes back as byte 6 of the answer, followed by the
    // length 01, the command 05 and the value 12.
    SysexBuilder::static_request_counter = 0x41;
    rig.send (SysexBuilder (0x06, nullptr, 0, 0x01, false));

    auto answer = rig.callback.waitFor (isSysEx);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (bytesOf (*answer), (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x41, 0x01, 0x05, 12, 0xf7 }));
    EXPECT_EQ (rig.instrument.getSetting (SimulatedZelphoran::channelIn), 12);
    EXPECT_EQ (rig.instrument.getReceived().size(), 2u);
}

TEST (SimulatedInstrument, ItsCallbacksRunWithItsLockLetGo)
{
    // Each callback waits for another thread that asks the instrument something: were
    // the callback called under the instrument's lock, that thread would wait for it
    // until the callback gave up.
    Rig rig;
    auto& instrument = rig.instrument;
    // Lives outside the callback, which must not join it: if the lock were held, the thread could
    // end only after the callback had returned.
    std::thread asker;
    juce::WaitableEvent answered;
    std::atomic<bool> answeredInTime { false };
    const auto askFromAnotherThread = [&] (SimulatedZelphoran::Setting, unsigned char)
    {
        asker = std::thread ([&] { instrument.getSetting (SimulatedZelphoran::legato); answered.signal(); });
        // Gives up after two seconds, so a lock that is held makes the test fail and not hang.
        answeredInTime = answered.wait (2000);
    };
    instrument.onSettingChanged = askFromAnotherThread;
    instrument.onSettingRead = askFromAnotherThread;

    unsigned char on = 1;
    const struct
    {
        const char* what;
        SysexBuilder frame;
    } cases[] = {
        { "set", SysexBuilder (SettingCommand::legato, &on, 1, 0x01, false) },
        { "get", SysexBuilder ((unsigned char) (SettingCommand::legato + 1), nullptr, 0, 0x01, false) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answeredInTime = false;
        // An answer that came after a timeout would leave the event signalled, and the next case
        // could pass on it.
        answered.reset();
        rig.send (c.frame);
        // Longer than the two seconds the callback may wait, so the callback has finished and
        // asker is set before this thread touches it.
        EXPECT_TRUE (instrument.waitUntilMessagesTaken (5000));
        ASSERT_TRUE (asker.joinable());
        // Joined before the next frame goes out: assigning to a std::thread that is still joinable
        // ends the program.
        asker.join();
        EXPECT_TRUE (answeredInTime);
    }
    EXPECT_EQ (instrument.getSetting (SimulatedZelphoran::legato), 1);
}

TEST (SimulatedInstrument, DropsAnswersWhenToldAndSendsActiveSensingOnItsPeriod)
{
    Rig rig;
    rig.instrument.dropNextAnswers (1);
    rig.send (SysexBuilder (0x10, nullptr, 0, 0x01, false));
    EXPECT_FALSE (rig.callback.waitFor (isSysEx, 200).has_value());

    // Eleven messages on a 40 ms period span ten periods: 400 ms, neither much less
    // (a shorter period) nor much more (a longer one; a slow machine is allowed for).
    constexpr int periodMs = 40, periods = 10;
    rig.instrument.setActiveSensingPeriodMs (periodMs);
    std::vector<double> arrivals;
    for (int i = 0; i <= periods; ++i)
    {
        auto sensing = rig.callback.waitFor ([] (auto& m) { return m.isActiveSense(); });
        ASSERT_TRUE (sensing.has_value()) << i;
        arrivals.push_back (sensing->getTimeStamp());
    }

    const double span = arrivals.back() - arrivals.front();
    // For ten periods of 40 ms the span must lie between 385 and 600 ms.
    EXPECT_GE (span, periods * periodMs - 15.0);
    EXPECT_LE (span, periods * periodMs * 1.5);

    // Stopped: nothing more comes.
    rig.instrument.setActiveSensingPeriodMs (0);
    rig.callback.waitFor ([] (auto& m) { return m.isActiveSense(); }, 3 * periodMs); // one may be on its way
    EXPECT_FALSE (rig.callback.waitFor ([] (auto& m) { return m.isActiveSense(); }, 4 * periodMs).has_value());
}

TEST (SimulatedInstrument, RebootsIntoItsLoaderAndKeepsTheUploadedImage)
{
    Rig rig;
    rig.instrument.setRebootDelayMs (50);
    // The second data packet is to be refused once. This is set before the reboot and still holds
    // in the loader.
    rig.instrument.rejectPacket (2, 1);

    SysexBuilder::static_request_counter = 0;
    rig.send (SysexBuilder (0x00, nullptr, 0, 0x01, false));
    // Polls 100 times with 5 ms between, about half a second, against a reboot delay of 50 ms; a
    // timeout shows in the checks that follow.
    for (int i = 0; i < 100 && rig.instrument.getMode() != SimulatedZelphoran::Mode::loader; ++i)
        juce::Thread::sleep (5);
    EXPECT_EQ (rig.instrument.getRebootCount(), 1);
    rig.output->sendMessageNow (juce::MidiMessage (identityRequest.data(), 6));
    auto reply = rig.callback.waitFor (isSysEx);
    ASSERT_TRUE (reply.has_value());
    ASSERT_EQ (reply->getRawDataSize(), 17);
    // Byte 11 tells the loader from the running firmware, which has 01 there.
    EXPECT_EQ (reply->getRawData()[11], 0x03);

    // Gives the first decoded payload byte of an acknowledgement: 0x00 for taken, 0xfe for
    // refused. -1, which no byte can give, means that none came or that it could not be read, so a
    // missing answer is not mistaken for a status.
    auto statusOf = [] (const std::optional<juce::MidiMessage>& ack)
    {
        SysexData data;
        if (! ack.has_value() || ! data.fill (*ack))
            return -1;
        unsigned char status[28];
        int length = data.mFrame[7];
        EXPECT_EQ (data.DecodeData (status, length, 9, data.mFrameLength - 11), 0);
        return (int) status[0];
    };

    // Back to 0, because the reboot frame used a number up. From here the builder counts on by
    // itself: start 0, first data packet 1, second 2, end 3, as the loader requires.
    SysexBuilder::static_request_counter = 0;
    rig.send (SysexBuilder (0x01, nullptr, 0, 0x01, false));
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0x00);

    unsigned char first[28], second[5] = { 1, 2, 3, 4, 5 };
    // Runs from f0 to ff and wraps to 00 up to 0b in the cast. Bytes with the high bit set cannot
    // travel as they are inside a SysEx message, so the image comes out right only if packing them
    // into seven-bit bytes and unpacking them both work.
    for (int i = 0; i < 28; ++i)
        first[i] = (unsigned char) (0xf0 + i);
    rig.send (SysexBuilder (0x03, first, 28, 0x01, true));
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0x00);

    // Kept in a variable to be sent three times with the same counter 02; building it anew would
    // take counter 03.
    SysexBuilder packet (0x03, second, 5, 0x01, true);
    rig.send (packet);
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0xfe); // told to reject once
    EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty());
    // Flips the lowest bit, turning 0F into the 0E that the violation names; the same line further
    // down turns it back.
    packet.mFrame[9] ^= 1;                                        // a damaged checksum
    rig.send (packet);
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0xfe);
    EXPECT_EQ (rig.instrument.getProtocolViolations().joinIntoString ("; "),
               "data packet 2: checksum 0E does not match its bytes");
    packet.mFrame[9] ^= 1;
    rig.send (packet);
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0x00);

    rig.send (SysexBuilder (0x02, nullptr, 0, 0x01, false));
    // The end message is not acknowledged, so its effect is polled for.
    for (int i = 0; i < 100 && ! rig.instrument.isUploadComplete(); ++i)
        juce::Thread::sleep (5);

    // 33 bytes: packet 2 was sent three times and belongs in the image once, as it was accepted.
    Bytes expected (first, first + 28);
    expected.insert (expected.end(), second, second + 5);
    auto image = rig.instrument.getUploadedImage();
    EXPECT_TRUE (rig.instrument.isUploadComplete());
    EXPECT_EQ (Bytes ((const unsigned char*) image.getData(), (const unsigned char*) image.getData() + image.getSize()),
               expected);
}

TEST (VirtualMidiService, ListsOpensAndUnplugsDevices)
{
    VirtualMidiService service;
    // The first two flags list the device as input and as output, and the third lets its input be
    // opened. Silent is thus listed as input 0, yet opening it gives null; Output only is output
    // 1, but there is no input 1.
    service.plugIn ("Silent", nullptr, { true, true, false, true });
    service.plugIn ("Output only", nullptr, { false, true, true, true });

    EXPECT_EQ (service.getInputDeviceNames(), juce::StringArray ("Silent"));
    EXPECT_EQ (service.getOutputDeviceNames(), juce::StringArray ("Silent", "Output only"));

    MidiRecorder recorder;
    EXPECT_EQ (service.openInput (0, &recorder), nullptr);  // cannot be opened
    EXPECT_EQ (service.openInput (1, &recorder), nullptr);  // no such input
    EXPECT_EQ (service.openOutput (-1), nullptr);

    auto output = service.openOutput (1);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (service.getNumOpenOutputs(), 1);
    output.reset();

    service.unplug (0);
    EXPECT_EQ (service.getOutputDeviceNames(), juce::StringArray ("Output only"));
}

TEST (VirtualMidiService, DeliversNothingToAStoppedPort)
{
    VirtualMidiService service;
    auto id = service.plugIn ("Device", nullptr);
    auto otherId = service.plugIn ("Other", nullptr);
    MidiRecorder recorder, other;
    auto input = service.openInput (0, &recorder);
    auto otherInput = service.openInput (1, &other);
    ASSERT_NE (input, nullptr);
    ASSERT_NE (otherInput, nullptr);
    otherInput->start();

    // The service delivers from one queue in order: once a message sent afterwards to
    // the other, started port has come, the one before has been dealt with.
    int marks = 0;
    const auto passed = [&]
    {
        service.sendToComputer (otherId, juce::MidiMessage (0x90, 100 + marks, 100));
        // marks goes up after the send, so the message and the wait use the same number, 100 and
        // then 101. A new number for each mark keeps an old one from ending the wait too early.
        const int mark = 100 + marks++;
        return other.waitFor ([mark] (auto& m) { return m.isNoteOn() && m.getNoteNumber() == mark; }).has_value();
    };

    service.sendToComputer (id, juce::MidiMessage (0x90, 60, 100));   // before start
    ASSERT_TRUE (passed());
    input->start();
    service.sendToComputer (id, juce::MidiMessage (0x90, 61, 100));
    auto note = recorder.waitFor ([] (auto& m) { return m.isNoteOn(); });
    ASSERT_TRUE (note.has_value());
    EXPECT_EQ (note->getNoteNumber(), 61);

    input->stop();
    service.sendToComputer (id, juce::MidiMessage (0x90, 62, 100));
    ASSERT_TRUE (passed());
    // One message over the whole test: note 61, neither 60 from before the start nor 62 from after
    // the stop.
    EXPECT_EQ (recorder.all().size(), 1u);
    input.reset();
    otherInput.reset();
}

TEST (SimulatedInstrument, LoaderRecordsEveryBreachOfItsProtocolAndActsOnNone)
{
    using Frames = std::vector<Bytes>;
    // Written byte by byte and not through SysexBuilder, so a case can give any counter and
    // command. The payload length is 00.
    auto plain = [] (int counter, int command) { return Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, (unsigned char) counter, 0x00, (unsigned char) command, 0xf7 }; };
    auto data = [] (int counter, std::vector<unsigned char> bytes)
    {
        SysexBuilder::static_request_counter = counter;
        SysexBuilder packet (0x03, bytes.data(), (unsigned char) bytes.size(), 0x01, true);
        return Bytes (packet.mFrame, packet.mFrame + packet.mFrameLength);
    };
    // Takes the frame by value, so changing a byte leaves the original as it was for the other
    // cases.
    auto with = [] (Bytes frame, size_t index, unsigned char value) { frame[index] = value; return frame; };
    const Bytes start = plain (0, 0x01), one = data (1, { 1, 2, 3 }), two = data (2, { 4 });
    auto longer = one;
    // One byte put in before the closing f7 makes 20 bytes of the 19 that three payload bytes call
    // for.
    longer.insert (longer.end() - 1, 0x00);

    struct Case
    {
        const char* name;
        Frames frames;
        const char* violation;   // nullptr: a correct exchange
        int acknowledgements;    // how many the loader sends
        bool complete;
    };
    // The start message and each data packet taken are acknowledged, the end message is not: a
    // correct upload has four frames and three acknowledgements. The breaches in this table get no
    // answer, unlike a wrong checksum, which is recorded but answered with 0xfe in
    // RebootsIntoItsLoaderAndKeepsTheUploadedImage.
    const Case cases[] = {
        { "a correct upload", { start, one, two, plain (3, 0x02) }, nullptr, 3, true },
        { "start with counter 05", { plain (5, 0x01) }, "start message: counter 05 instead of 00", 0, false },
        { "data before the start", { one }, "data packet 1 without a start message", 0, false },
        { "end before the start", { plain (1, 0x02) }, "end message without a start message", 0, false },
        { "packet 1 with counter 02", { start, data (2, { 1 }) }, "data packet 1: counter 02 instead of 01", 1, false },
        { "packet 2 with counter 01", { start, one, data (1, { 4 }) }, "data packet 2: counter 01 instead of 02", 2, false },
        { "end with a counter that skips a packet", { start, one, plain (3, 0x02) },
          "end message after 1 data packets: counter 03 instead of 02", 2, false },
        { "header value 02", { start, with (one, 5, 0x02) }, "data packet 1: header value 02 instead of 01", 1, false },
        { "a byte too many", { start, longer }, "data packet 1: 20 bytes instead of 19", 1, false },
        { "a payload of 29 bytes", { start, with (one, 7, 29) }, "data packet 1: a payload length of 29", 1, false },
        { "a start with a payload byte", { Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x01, 0x00, 0xf7 } },
          "start message: a payload of 1 bytes", 0, false },
        { "unknown command 07", { start, plain (1, 0x07) }, "unknown command 07", 1, false },
        { "byte 4 is 05", { start, with (one, 4, 0x05) }, "a frame of 19 bytes that is not one of the loader's", 1, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.instrument.startInLoader();
        for (auto& f : c.frames)
            rig.output->sendMessageNow (juce::MidiMessage (f.data(), (int) f.size()));

        // The loader has taken every frame once it has recorded all of them.
        ASSERT_TRUE (FirmwareTest::waitUntil ([&] { return rig.instrument.getReceived().size() == c.frames.size(); }));
        const auto expected = c.violation != nullptr ? juce::StringArray (c.violation) : juce::StringArray();
        // A frame may be kept as received a moment before it has been judged, so the violations
        // are waited for as well. The whole list has to match, which also rules out a second one.
        ASSERT_TRUE (FirmwareTest::waitUntil ([&] { return rig.instrument.getProtocolViolations() == expected; }, 2000))
            << rig.instrument.getProtocolViolations().joinIntoString ("; ");

        for (int i = 0; i < c.acknowledgements; ++i)
            EXPECT_TRUE (rig.callback.waitFor (isSysEx).has_value()) << "acknowledgement " << i;
        EXPECT_FALSE (rig.callback.waitFor (isSysEx, 100).has_value());
        EXPECT_EQ (rig.instrument.isUploadComplete(), c.complete);
    }
}

TEST (SimulatedInstrument, RebootMessageMustBeExact)
{
    struct Case
    {
        const char* name;
        Bytes frame;
        int reboots;
        const char* violation;
    };
    const Case cases[] = {
        { "the reboot message", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x00, 0xf7 }, 1, nullptr },
        { "counter 03", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x03, 0x00, 0x00, 0xf7 }, 0, "reboot message: counter 03 instead of 00" },
        { "a payload byte", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0xf7 }, 0, "reboot message: a payload of 1 bytes" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        // 100 seconds, so the instrument is still rebooting while the count is read.
        rig.instrument.setRebootDelayMs (100000);
        rig.output->sendMessageNow (juce::MidiMessage (c.frame.data(), (int) c.frame.size()));
        ASSERT_TRUE (FirmwareTest::waitUntil ([&] { return rig.instrument.getReceived().size() == 1; }));
        const auto expected = c.violation != nullptr ? juce::StringArray (c.violation) : juce::StringArray();
        // Both in one condition: a refused frame leaves the count at 0 from the start, so the
        // count alone would be met before the frame was judged.
        EXPECT_TRUE (FirmwareTest::waitUntil ([&] { return rig.instrument.getRebootCount() == c.reboots
                                                             && rig.instrument.getProtocolViolations() == expected; }, 2000))
            << rig.instrument.getProtocolViolations().joinIntoString ("; ");
    }
}

TEST (SimulatedInstrument, FamilyCodeCanBeSet)
{
    Rig rig;
    // Changes bytes 8 and 9 of the reply from 04 00 to 05 01. No version is set here, so bytes 12
    // to 15 show the instrument's own 1.0.2.1.
    rig.instrument.setFamilyCode (0x05, 0x01);
    rig.output->sendMessageNow (juce::MidiMessage (identityRequest.data(), 6));

    auto reply = rig.callback.waitFor (isSysEx);
    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (bytesOf (*reply), (Bytes { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x05, 0x01,
                                         0x01, 0x01, 0x01, 0x00, 0x02, 0x01, 0xf7 }));
}

TEST (SimulatedInstrument, AMessageAsSoonAsItIsPluggedInIsAnswered)
{
    // A port may be opened, and a message sent, the moment the device shows up in
    // the lists: here from inside plugIn, before the instrument's constructor goes on.
    VirtualMidiService service;
    MidiRecorder recorder;
    // Outside the inner block, so the ports outlive the instrument and are closed after it is
    // gone.
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;

    service.onDevicePluggedIn = [&] (VirtualMidiService::DeviceId)
    {
        input = service.openInput (0, &recorder);
        output = service.openOutput (0);
        input->start();
        output->sendMessageNow (juce::MidiMessage (identityRequest.data(), 6));
    };

    {
        SimulatedZelphoran instrument (service);
        ASSERT_NE (output, nullptr);
        auto reply = recorder.waitFor (isSysEx);
        ASSERT_TRUE (reply.has_value());
        EXPECT_EQ (reply->getRawData()[4], 0x02);
    }

    input->stop();
    input.reset();
    output.reset();
}

TEST (VirtualMidiService, ADeviceIsNotLetGoWhileAMessageIsBeingHandedToIt)
{
    // A device that holds on to each message until told to let go.
    struct Gate final : VirtualMidiDevice
    {
        void receivedFromComputer (const juce::MidiMessage&) override
        {
            // Tells the test that the message is inside before blocking; without it the test could
            // unplug before the message had arrived.
            inside.signal();
            open.wait();
            // Set last, so true means the device has finished with the message.
            leaving = true;
        }

        juce::WaitableEvent inside, open;
        std::atomic<bool> leaving { false };
    };

    VirtualMidiService service;
    Gate gate;
    const auto id = service.plugIn ("Gate", &gate);
    auto output = service.openOutput (0);
    ASSERT_NE (output, nullptr);

    // On a thread of its own, because the send may not return while the gate holds on to the
    // message.
    std::thread sender ([&] { output->sendMessageNow (juce::MidiMessage (0x90, 60, 100)); });
    ASSERT_TRUE (gate.inside.wait (2000));

    // While the message is inside the device, letting it go must wait.
    std::atomic<bool> forgotten { false };
    std::thread owner ([&]
    {
        service.unplugAndForget (id);
        forgotten = true;
        // unplugAndForget may return only after the device has let the message go; from then on
        // its owner can destroy it.
        EXPECT_TRUE (gate.leaving.load());
    });
    juce::Thread::sleep (100); // the owner has had every chance to return
    EXPECT_FALSE (forgotten.load());

    // Has to come before the joins: the owner waits for the message to leave the device, which it
    // cannot do until the gate opens.
    gate.open.signal();
    owner.join();
    sender.join();
    EXPECT_TRUE (forgotten.load());

    // Afterwards nothing reaches the device, and unplugging for good is quick.
    gate.leaving = false;
    output->sendMessageNow (juce::MidiMessage (0x90, 61, 100));
    EXPECT_FALSE (gate.leaving.load());
    EXPECT_TRUE (service.getOutputDeviceNames().isEmpty());
    output.reset();
}
