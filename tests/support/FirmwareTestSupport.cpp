// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareTestSupport.h"

#include "firmware/FirmwareCheck.h"

#include <juce_cryptography/juce_cryptography.h>

#include "container/CryptedFileWriter.h"
#include "protocol/SysexBuilder.h"
#include "protocol/SysexPacking.h"

#include <juce_events/juce_events.h>

namespace FirmwareTest
{
// A linear congruential generator fills the image, so the same size and seed give the same bytes
// everywhere; unsigned overflow wraps by definition.
juce::MemoryBlock makeImage (size_t size, juce::uint32 seed)
{
    juce::MemoryBlock image (size);
    auto* bytes = static_cast<juce::uint8*> (image.getData());
    for (size_t i = 0; i < size; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after very
        // few steps. Seed 1 becomes 0x41c67ea6, so the first byte is 0xc6.
        bytes[i] = (juce::uint8) (seed >> 16);
    }
    return image;
}

void writeFirmwareFile (const juce::File& file, const juce::MemoryBlock& payload, juce::uint8 separator)
{
    const auto bytes = CryptedFileWriter::encipherFirmware (payload.getData(), payload.getSize(), separator);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    // JUCE's replaceWithData deletes the file when given no bytes; create() then leaves an empty
    // one, and does nothing to a file that exists.
    file.create();
    // As a maker publishes a file: with its checksum beside it, so that the programs can
    // tell it is whole.
    FirmwareCheck::checksumFileFor (file).replaceWithText (juce::SHA256 (bytes).toHexString() + "  " + file.getFileName()
                                                           + "\n");
}

int loaderFrames (const SimulatedZelphoran& zelphoran)
{
    int n = 0;
    for (auto& m : zelphoran.getReceived())
        if (m.isSysEx() && m.getRawDataSize() > 8 && m.getRawData()[1] == 0x00 && m.getRawData()[8] <= 0x03)
            ++n;
    return n;
}

juce::MidiMessage ackFrame (int counter, juce::uint8 status)
{
    unsigned char frame[SysexBuilder::maxFrameLength] = { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01,
                                                          (unsigned char) counter, 0x01, 0x04 };
    int packed = 8;
    // Sysex data bytes must stay below 0x80, so the status is split: its packed bytes start at 10,
    // with byte 9 filled beside them. The end byte follows directly, hence a length of 11 +
    // packed.
    SysexDataDebiteur (&status, 1, frame + 10, &packed, frame + 9);
    frame[10 + packed] = 0xf7;
    return juce::MidiMessage (frame, 11 + packed, 0.0);
}

bool waitUntil (std::function<bool()> check, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = mm != nullptr && mm->isThisTheMessageThread();

    while (! check())
    {
        // The signed difference stays right when the 32-bit millisecond counter wraps. One last
        // check catches a condition met since the loop tested it.
        if ((juce::int32) (end - juce::Time::getMillisecondCounter()) <= 0)
            return check();

        if (onMessageThread)
            mm->runDispatchLoopUntil (5);
        else
            juce::Thread::sleep (2);
    }
    return true;
}

std::vector<unsigned char> bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

std::vector<int> commandsOf (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<int> commands;
    for (auto& m : messages)
        commands.push_back (m.getRawDataSize() > 8 ? m.getRawData()[8] : -1);
    return commands;
}

void AckForwarder::handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message)
{
    if (message.getRawDataSize() > 8 && message.getRawData()[8] == 0x04)
        updater.AckReceived (message);
}

LoaderRig::LoaderRig()
{
    instrument.setActiveSensingPeriodMs (0);
    instrument.startInLoader();
    input = service.openInput (0, &forwarder);
    output = service.openOutput (0);
    input->start();
}

LoaderRig::~LoaderRig()
{
    // The updater goes first: it was given raw pointers to output and stream, and both are gone
    // before it is destroyed.
    updater.abandon();
    input->stop();
    output.reset();
    input.reset();
}

bool LoaderRig::upload (const juce::MemoryBlock& image)
{
    current = image;
    // The stream reads current in place without copying, so the bytes must stay there until the
    // update ends.
    stream = std::make_unique<juce::MemoryInputStream> (current, false);
    if (! updater.StartUpdate (output.get(), stream.get()))
        return false;

    waitUntil ([this] { return ! updater.IsUpdating(); }, 120000);
    return updater.HasCompleted();
}
} // namespace FirmwareTest
