// SPDX-License-Identifier: GPL-3.0-or-later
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

    /** The same for a message that the line damaged on its way (see
        VirtualMidiService::setLineFaults): a device that keeps account of what it was
        sent can tell the line's faults from the computer's. */
    virtual void receivedDamagedFromComputer (const juce::MidiMessage& message) { receivedFromComputer (message); }
};
