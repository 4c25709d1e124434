#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The far end of a virtual MIDI device: what is plugged into the virtual service. */
class VirtualMidiDevice
{
public:
    virtual ~VirtualMidiDevice() = default;

    /** A message that the computer sent to this device, called on the sending thread.
        Keep it short: queue the work and answer from a thread of your own. */
    virtual void receivedFromComputer (const juce::MidiMessage& message) = 0;
};
