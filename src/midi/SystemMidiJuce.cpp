// SPDX-License-Identifier: GPL-3.0-or-later
// macOS (CoreMIDI), and any system with neither ALSA nor WinMM: JUCE's ports as they
// are. Not built on the project's machines (no SDK there).
#include "SystemMidiFamily.h"

#include "JuceMidiPorts.h"

void SystemMidiFamily::prepare() {}

juce::String SystemMidiFamily::missingSystem()
{
    return {};
}

void SystemMidiFamily::probeInput (const juce::MidiDeviceInfo&, MidiService::OpenProblem&) {}

std::unique_ptr<MidiOutputPort> SystemMidiFamily::openOutput (const juce::MidiDeviceInfo& device, MidiService::OpenProblem&)
{
    return JuceMidiPorts::openOutput (device);
}
