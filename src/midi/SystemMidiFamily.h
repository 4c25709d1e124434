// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiService.h"

#include <juce_audio_devices/juce_audio_devices.h>

/**
    What SystemMidiService does differently on each system whose MIDI devices it reaches
    through JUCE: one source per family, chosen by the build (ZELPHORAN_MIDI_FAMILY in
    cmake/SystemFamily.cmake).

    SystemMidiAlsa.cpp (Linux): ALSA's sequencer, with its error lines silenced, a raw
    device that another program holds found before JUCE's input is opened, and output
    ports that address the device's port itself (AlsaSequencerPorts).

    SystemMidiJuce.cpp (macOS's CoreMIDI, and any other system): JUCE's ports as they are.

    Windows has a service of its own (WinMMMidiService, WinMMSystemWindows.cpp).
*/
namespace SystemMidiFamily
{
    /** Called when the service is made. */
    void prepare();

    /** What MidiService::getMissingSystem() says. */
    juce::String missingSystem();

    /** Called before JUCE's input opens the device: sets problem when the device is
        known not to open (inUse: another program holds it); the port is not opened then. */
    void probeInput (const juce::MidiDeviceInfo& device, MidiService::OpenProblem& problem);

    /** The output port to the device; null, with problem set when the reason is known,
        when it does not open. */
    std::unique_ptr<MidiOutputPort> openOutput (const juce::MidiDeviceInfo& device, MidiService::OpenProblem& problem);
}
