#include "InstrumentRig.h"
#include "MidiRecorder.h"
#include "protocol/SysexBuilder.h"
#include "protocol/SysexData.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<unsigned char>;

bool isSysEx (const juce::MidiMessage& m) { return m.isSysEx(); }

/** The simulated instrument, its messages kept by a recorder, Active Sensing off. */
struct Rig : InstrumentRig<SimulatedZelphoran, MidiRecorder>
{
    Rig() { instrument.setActiveSensingPeriodMs (0); }
};

const Bytes identityRequest { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
} // namespace

TEST (SimulatedInstrument, AnswersIdentityOnTheMidiThreadNotTheMessageThread)
{
    Rig rig;
    rig.instrument.setFirmwareVersion (1, 0, 0, 9);
    rig.output->sendMessageNow (juce::MidiMessage (identityRequest.data(), 6));

    auto reply = rig.callback.waitFor (isSysEx);
    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (bytesOf (*reply), (Bytes { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00,
                                         0x01, 0x01, 0x01, 0x00, 0x00, 0x09, 0xf7 }));
    EXPECT_FALSE (rig.callback.sawMessageThread());
}

TEST (SimulatedInstrument, StoresSetFramesAndAnswersGetsWithTheSetCommandAndTheCounter)
{
    Rig rig;
    unsigned char value = 12;
    rig.send (SysexBuilder (0x05, &value, 1, 0x01, false));
    SysexBuilder::static_request_counter = 0x41;
    rig.send (SysexBuilder (0x06, nullptr, 0, 0x01, false));

    auto answer = rig.callback.waitFor (isSysEx);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (bytesOf (*answer), (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x41, 0x01, 0x05, 12, 0xf7 }));
    EXPECT_EQ (rig.instrument.getSetting (SimulatedZelphoran::channelIn), 12);
    EXPECT_EQ (rig.instrument.getReceived().size(), 2u);
}

TEST (SimulatedInstrument, DropsAnswersWhenToldAndSendsActiveSensingOnItsPeriod)
{
    Rig rig;
    rig.instrument.dropNextAnswers (1);
    rig.send (SysexBuilder (0x10, nullptr, 0, 0x01, false));
    EXPECT_FALSE (rig.callback.waitFor (isSysEx, 200).has_value());

    rig.instrument.setActiveSensingPeriodMs (20);
    EXPECT_TRUE (rig.callback.waitFor ([] (auto& m) { return m.isActiveSense(); }).has_value());
    EXPECT_TRUE (rig.callback.waitFor ([] (auto& m) { return m.isActiveSense(); }).has_value());
}

TEST (SimulatedInstrument, RebootsIntoItsLoaderAndKeepsTheUploadedImage)
{
    Rig rig;
    rig.instrument.setRebootDelayMs (50);
    rig.instrument.rejectPacket (2, 1);

    SysexBuilder::static_request_counter = 0;
    rig.send (SysexBuilder (0x00, nullptr, 0, 0x01, false));
    for (int i = 0; i < 100 && rig.instrument.getMode() != SimulatedZelphoran::Mode::loader; ++i)
        juce::Thread::sleep (5);
    EXPECT_EQ (rig.instrument.getRebootCount(), 1);
    rig.output->sendMessageNow (juce::MidiMessage (identityRequest.data(), 6));
    auto reply = rig.callback.waitFor (isSysEx);
    ASSERT_TRUE (reply.has_value());
    ASSERT_EQ (reply->getRawDataSize(), 17);
    EXPECT_EQ (reply->getRawData()[11], 0x03);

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

    SysexBuilder::static_request_counter = 0;
    rig.send (SysexBuilder (0x01, nullptr, 0, 0x01, false));
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0x00);

    unsigned char first[28], second[5] = { 1, 2, 3, 4, 5 };
    for (int i = 0; i < 28; ++i)
        first[i] = (unsigned char) (0xf0 + i);
    rig.send (SysexBuilder (0x03, first, 28, 0x01, true));
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0x00);

    SysexBuilder packet (0x03, second, 5, 0x01, true);
    rig.send (packet);
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0xfe); // told to reject once
    packet.mFrame[9] ^= 1;                                        // a damaged checksum
    rig.send (packet);
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0xfe);
    packet.mFrame[9] ^= 1;
    rig.send (packet);
    EXPECT_EQ (statusOf (rig.callback.waitFor (isSysEx)), 0x00);

    rig.send (SysexBuilder (0x02, nullptr, 0, 0x01, false));
    for (int i = 0; i < 100 && ! rig.instrument.isUploadComplete(); ++i)
        juce::Thread::sleep (5);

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
    MidiRecorder recorder;
    auto input = service.openInput (0, &recorder);
    ASSERT_NE (input, nullptr);

    service.sendToComputer (id, juce::MidiMessage (0x90, 60, 100));   // before start
    juce::Thread::sleep (50);
    input->start();
    service.sendToComputer (id, juce::MidiMessage (0x90, 61, 100));
    auto note = recorder.waitFor ([] (auto& m) { return m.isNoteOn(); });
    ASSERT_TRUE (note.has_value());
    EXPECT_EQ (note->getNoteNumber(), 61);

    input->stop();
    service.sendToComputer (id, juce::MidiMessage (0x90, 62, 100));
    juce::Thread::sleep (50);
    EXPECT_EQ (recorder.all().size(), 1u);
    input.reset();
}
