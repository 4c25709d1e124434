// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "firmware/LPC23XXUpdater.h"
#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"
#include "RecordingOutput.h"
#include "midi/VirtualMidiService.h"
#include "sim/SimulatedZelphoran.h"

#include <functional>
#include <memory>
#include <vector>

namespace FirmwareTest
{
/** A deterministic image of the given size. */
juce::MemoryBlock makeImage (size_t size, juce::uint32 seed = 1);

/** Frames of the firmware loader's commands (reboot, start, end, data) that reached a
    Zelphoran: an update that was not for it sends it none. */
int loaderFrames (const SimulatedZelphoran& zelphoran);

/** Writes a firmware file (build key and starting position) with the payload. */
/** Writes an enciphered firmware file of the payload, with FILE.sha256 beside it. */
void writeFirmwareFile (const juce::File& file, const juce::MemoryBlock& payload, juce::uint8 separator = 0x5a);

/** An acknowledgement frame from the loader: counter, and a packed status byte. */
juce::MidiMessage ackFrame (int counter, juce::uint8 status);

/** Runs check every few milliseconds until it holds or timeoutMs passed; the
    message loop runs meanwhile when called on the message thread. */
bool waitUntil (std::function<bool()> check, int timeoutMs = 10000);

std::vector<unsigned char> bytesOf (const juce::MidiMessage& message);

/** Commands byte 8 of the frames, in order. */
std::vector<int> commandsOf (const std::vector<juce::MidiMessage>& messages);

using ::RecordingOutput;

/** Hands the acknowledgements arriving on an input to one updater. */
class AckForwarder final : public MidiInputPortCallback
{
public:
    explicit AckForwarder (LPC23XXUpdater& u) : updater (u) {}
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override;

private:
    LPC23XXUpdater& updater;
};

/** The simulated instrument in its firmware loader, with open ports wired to an
    updater of the test's own. */
class LoaderRig final
{
public:
    LoaderRig();
    ~LoaderRig();

    VirtualMidiService service;
    SimulatedZelphoran instrument { service };
    LPC23XXUpdater updater;
    AckForwarder forwarder { updater };
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;

    /** Uploads the image and waits for the worker to end; true if it completed. */
    bool upload (const juce::MemoryBlock& image);

private:
    juce::MemoryBlock current;
    std::unique_ptr<juce::MemoryInputStream> stream;
};

/** Restores the default acknowledgement time-out when it goes. */
struct ScopedAckTimeout
{
    explicit ScopedAckTimeout (int ms) { LPC23XXUpdater::setAckTimeoutMs (ms); }
    ~ScopedAckTimeout() { LPC23XXUpdater::setAckTimeoutMs (0); }
};
} // namespace FirmwareTest
