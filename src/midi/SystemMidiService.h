// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiService.h"

class DeviceListWatch;

/**
    The platform's MIDI devices through JUCE's lists (ALSA's sequencer on Linux, CoreMIDI
    on macOS), with what differs between those systems in a file of each family
    (SystemMidiFamily.h): on Linux the output ports are sequencer ports of the program's
    own, and an input whose raw device another program holds is refused up front.
    Windows has a service of its own (WinMMMidiService). Without a MIDI system the lists
    are empty, nothing opens, and getMissingSystem() says what is missing.

    On Linux the ALSA library's own error lines (it prints them on the standard error
    when, say, /dev/snd/seq is missing) are silenced from the moment this service is
    made: what went wrong reaches the person through the program's own words.

    Devices that come and go are noticed by comparing the lists a few times a second
    while someone listens: JUCE 7.0.5 has no notification of its own for MIDI devices
    (juce::MidiDeviceListConnection came with 7.0.6).
*/
class SystemMidiService final : public MidiService
{
public:
    SystemMidiService();

    juce::String getMissingSystem() override;
    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;

    /** Ports of this program's own that other programs see as a MIDI device with this name
        (on Linux, ports of an ALSA sequencer client, which goes once its last port is
        gone), as a device plugged in: createInput receives what others send to the
        device, createOutput sends as the device. Null where the platform cannot. */
    static std::unique_ptr<MidiInputPort> createInput (const juce::String& name, MidiInputPortCallback* callback);
    static std::unique_ptr<MidiOutputPort> createOutput (const juce::String& name);

    ~SystemMidiService() override;

private:
    std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPortCallback* callback, OpenProblem& problem) override;
    std::unique_ptr<MidiOutputPort> openOutputPort (int index, OpenProblem& problem) override;

    void deviceListWatchingChanged (bool watching) override;

    // Looks at the device lists while someone listens for their changes.
    std::unique_ptr<DeviceListWatch> deviceListWatch;
};
