// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiInputPort.h"

/**
    Receives the messages of the input ports it was given to.

    Called on a MIDI input thread, never on the message thread: do no interface work
    here; hand over through an atomic flag or an asynchronous call.
*/
class MidiInputPortCallback
{
public:
    virtual ~MidiInputPortCallback() = default;

    virtual void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) = 0;

    /** A SysEx that the system's MIDI service cut (or may have cut) was dropped, after
        this many of its bytes had come; it is not passed on. */
    virtual void handleCutSysex (MidiInputPort* source, int bytesReceived) { juce::ignoreUnused (source, bytesReceived); }
};
