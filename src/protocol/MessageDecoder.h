// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One line for one MIDI message from the instrument, in words where the message is
    one the Zelphoran speaks, in hex otherwise. Reads only the bytes that exist. */
namespace MessageDecoder
{
    juce::String describe (const juce::MidiMessage& message);
}
