// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiService.h"

/**
    The ports of ALSA's sequencer that the system's service makes itself on Linux, where
    JUCE's would hide what went wrong. Devices are named by JUCE's identifier of a
    sequencer port, "client-port".
*/
namespace AlsaSequencerPorts
{
    /** Whether a port of ours can be connected from the device's port now: inUse when a
        raw MIDI device behind it is held by another program, none otherwise (and when
        that cannot be told: JUCE's open tells then). */
    MidiService::OpenProblem probeInput (const juce::String& identifier);

    /** An output port to the device that tells a send that did not arrive; null when the
        sequencer cannot be opened or no such port is there now (problem inUse when a
        raw MIDI device behind it is held by another program). */
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& deviceName, const juce::String& identifier,
                                                MidiService::OpenProblem& problem);
}
