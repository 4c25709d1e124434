// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    An open MIDI input port: messages from a device to this computer.

    Made by MidiService::openInput with a callback. Nothing is delivered before
    start(); after stop() has returned, no callback is running or will run, so the
    port may then be deleted. Delete a port only after it was stopped.
*/
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    virtual void start() = 0;
    virtual void stop() = 0;

    /** The device name, as it stood in the service's input list. */
    virtual juce::String getName() const = 0;
};
