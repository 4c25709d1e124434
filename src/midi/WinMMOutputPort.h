// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiInputPortCallback.h"
#include "MidiOutputPort.h"
#include "WinMMApi.h"

#include <memory>

/**
    An output port of Windows' MIDI service (WinMM) that tells a send that failed.

    JUCE's Windows output ignores what the service answers, so a send to a device that
    went away looks fine, and it waits without end for the service to finish a SysEx.
    This port returns false when the service refuses a message, and gives up on a SysEx
    the service has not finished long after the wire would have carried it.

    A SysEx given up on stays with the service: WinMM's one way to take a buffer back
    from a device, midiOutReset, also sends all notes off and sustain off on every
    channel, which would cut whatever the instrument is playing. The port keeps the
    buffer instead, and refuses every send until the service has finished with it. Only
    when the port closes with the buffer still there, after waiting a little more, does
    it reset the device: it cannot close otherwise (midiOutClose refuses while a buffer
    is queued), and a device that has not taken a byte for that long is not taking
    those messages either.

    Sends from several threads take turns.
*/
namespace WinMMOutputPort
{
    /** How long past the wire's time a SysEx may take before the port gives up on it:
        twice the wire's time plus this. */
    constexpr int sysexGraceMs = 2000;

    /** Opens the service's output device with this index, under this name; null when it
        cannot be opened, with the service's answer in failure (WinMM::allocated: another
        program holds it). */
    std::unique_ptr<MidiOutputPort> open (WinMM::Api& api, juce::uint32 device, const juce::String& name,
                                          WinMM::Result& failure);
}
