// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiOutputPort.h"

#include <memory>

/**
    An output port of Windows' MIDI service (WinMM) that tells a send that failed.

    JUCE's Windows output ignores what the service answers, so a send to a device that
    went away looks fine, and it waits without end for the service to finish a SysEx.
    This port returns false when the service refuses a message, and gives up on a SysEx
    the service has not finished long after the wire would have carried it.
*/
namespace WinMMOutputPort
{
    /** Opens the output device of this name (the first of that name, or the one at this
        index when none is); null when it cannot be opened (gone, or held by a program
        that does not share it). */
    std::unique_ptr<MidiOutputPort> open (const juce::String& name, int index);
}
