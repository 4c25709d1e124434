// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** An open MIDI output port: messages from this computer to a device. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** Sends the message at once: true once it is on its way, false when the MIDI layer
        could not hand it over (the device's port is gone: unplugged, switched off, its
        program ended). A false is never retried here; whoever sent the message says so. */
    virtual bool sendMessageNow (const juce::MidiMessage& message) = 0;

    /** The device name, as it stood in the service's output list. */
    virtual juce::String getName() const = 0;
};
