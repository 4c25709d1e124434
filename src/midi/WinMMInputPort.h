// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiInputPort.h"
#include "MidiInputPortCallback.h"

#include <memory>

/**
    An input port of Windows' MIDI service (WinMM), read with buffers of its own.

    JUCE's Windows input hands every finished SysEx buffer back to the service as soon
    as the first of them is reported, before the others' reports have been read: when
    the service has filled several buffers at once (a long SysEx from a virtual or fast
    port) their contents are gone by the time their reports arrive, and the message is
    lost. This port gives a buffer back only once its own bytes are read, joins the
    pieces with SysexAssembler, and tells a SysEx the service may have cut (every buffer
    full) instead of passing it on.
*/
namespace WinMMInputPort
{
    /** The buffers handed to the service: 32 (JUCE's number, well within Wine's queue of
        reports) of 1 KB, so a SysEx of up to 32 KB sent at once arrives whole. */
    constexpr int numBuffers = 32, bufferSize = 1024;

    /** Opens the input device of this name (the first of that name, or the one at this
        index when none is); null when it cannot be opened (gone, or held by a program
        that does not share it). */
    std::unique_ptr<MidiInputPort> open (const juce::String& name, int index, MidiInputPortCallback* callback);
}
