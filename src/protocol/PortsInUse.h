// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The MIDI ports that another program held during a search, and what the person can
    do about it, in the words both programs use.

    Windows lets one program at a time use a MIDI device (before its newer MIDI service),
    and so does a raw MIDI device behind ALSA's sequencer: a music program that holds
    the instrument's port is the commonest reason why nothing answers.
*/
namespace PortsInUse
{
    /** "the MIDI port "X" is in use by another program: close that program, or choose
        another MIDI port in it, to free the port" (for two or more: the ports, each in
        use by another program, free them); empty for none. */
    juce::String clause (const juce::StringArray& ports);
}
