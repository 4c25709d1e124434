#pragma once

#include "MidiService.h"

/**
    The platform's MIDI devices through JUCE (ALSA on Linux, CoreMIDI on macOS, the
    Windows MIDI API). Without a MIDI system the lists are empty and nothing opens.
*/
class SystemMidiService final : public MidiService
{
public:
    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;
    std::unique_ptr<MidiInputPort> openInput (int index, MidiInputPortCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
};
