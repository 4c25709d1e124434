// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    One line for one MIDI message to or from the instrument, in words where the message
    is one the Zelphoran speaks, in hex otherwise: the identity request and reply; each
    setting's set, get and answer by the setting's name and value; the firmware
    loader's reboot, start, data and end messages and its acknowledgements with their
    status. Reads only the bytes that exist; a short, long or malformed frame is shown
    in hex.

    A setting's set frame and its answer have the same form, so the direction names
    them: going out, "sets midi-in = 16"; coming in, "midi-in is 16". The loader's
    command bytes (00 to 04) are none of the settings' set or get commands, so a frame
    says by itself which of the two it belongs to, whatever mode the instrument is in.
*/
namespace MessageDecoder
{
    enum class Direction
    {
        in,   // from the instrument
        out   // to the instrument
    };

    juce::String describe (const juce::MidiMessage& message, Direction direction);
}
