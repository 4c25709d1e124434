// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiInputPortCallback.h"
#include "protocol/HWMessages.h"

/** The application's input callback as far as settings reads need it: every message
    but Active Sensing goes to HWMessages::midiReceived. */
class ProtocolAnswerForwarder final : public MidiInputPortCallback
{
public:
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        if (! message.isActiveSense())
            HWMessages::midiReceived (message);
    }
};
