// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiInputPortCallback.h"
#include "MidiOutputPort.h"
#include "WinMMApi.h"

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

    The service reports on a thread of its own. A report finds its port in a list of
    the live ports under that list's lock, and is read under the port's own lock alone:
    the program's callback never runs under a lock that other ports' reports wait for.
    A report that comes after the port was closed finds no port and is dropped.
*/
namespace WinMMInputPort
{
    /** The buffers handed to the service: 32 (JUCE's number, well within Wine's queue of
        reports) of 1 KB, so a SysEx of up to 32 KB sent at once arrives whole. */
    constexpr int numBuffers = 32, bufferSize = 1024;

    /** Opens the service's input device with this index, under this name; null when it
        cannot be opened, with the service's answer in failure (WinMM::allocated: another
        program holds it). */
    std::unique_ptr<MidiInputPort> open (WinMM::Api& api, juce::uint32 device, const juce::String& name,
                                         MidiInputPortCallback* callback, WinMM::Result& failure);
}
