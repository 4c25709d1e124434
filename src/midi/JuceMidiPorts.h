// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiInputPort.h"
#include "MidiInputPortCallback.h"
#include "MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/**
    JUCE's own MIDI ports, as the system's service uses them wherever the system has no
    ports of the program's own (SystemMidiService; every system but Windows). An input
    hands its messages on with itself as their source; an output cannot tell a send
    that failed.
*/
namespace JuceMidiPorts
{
    /** Held around every call into JUCE's MIDI devices that may make or drop its ALSA
        client: JUCE makes that client on first use and drops it with the last port, with
        no lock of its own, and two threads doing so at once (the device-list watch, a
        search on a thread of its own, the message thread) make two and free one twice. */
    juce::CriticalSection& deviceLock();

    /** Opens a device of the system; null when it does not open. */
    std::unique_ptr<MidiInputPort> openInput (const juce::MidiDeviceInfo& device, MidiInputPortCallback* callback);
    std::unique_ptr<MidiOutputPort> openOutput (const juce::MidiDeviceInfo& device);

    /** Makes a port of this program's own that others see as a device with this name;
        null where the system cannot. */
    std::unique_ptr<MidiInputPort> createInput (const juce::String& name, MidiInputPortCallback* callback);
    std::unique_ptr<MidiOutputPort> createOutput (const juce::String& name);
}
