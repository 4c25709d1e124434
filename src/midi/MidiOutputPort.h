#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** An open MIDI output port: messages from this computer to a device. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** Sends the message at once. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    /** The device name, as it stood in the service's output list. */
    virtual juce::String getName() const = 0;
};
