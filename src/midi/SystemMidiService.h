#pragma once

#include "MidiService.h"

/**
    The platform's MIDI devices through JUCE (ALSA on Linux, CoreMIDI on macOS, the
    Windows MIDI API). Without a MIDI system the lists are empty, nothing opens, and
    getMissingSystem() says what is missing.

    On Linux the ALSA library's own error lines (it prints them on the standard error
    when, say, /dev/snd/seq is missing) are silenced from the moment this service is
    made: what went wrong reaches the person through the program's own words.
*/
class SystemMidiService final : public MidiService
{
public:
    SystemMidiService();

    juce::String getMissingSystem() override;
    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;
    std::unique_ptr<MidiInputPort> openInput (int index, MidiInputPortCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;

};
