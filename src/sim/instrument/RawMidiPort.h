// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

/**
    One raw-MIDI device of ALSA (hw:CARD,DEVICE), open both ways: the far end of a
    virtual raw-MIDI card, where an instrument sits as it would behind a USB cable.

    Reading happens on a thread of its own from the moment the port opened: a virtual
    card hands the reader only what arrives after it started reading.
*/
class RawMidiPort final
{
public:
    RawMidiPort();
    ~RawMidiPort();

    /** Opens the device and starts reading: each whole message goes to onMessage, on the
        reading thread. False with the reason in error if the device cannot be opened. */
    bool open (const juce::String& device, std::function<void (const juce::MidiMessage&)> onMessage, juce::String& error);

    /** Writes one message whole (blocking until the device took it); false if it failed. */
    bool write (const juce::MidiMessage& message);

    /** SysEx messages that came in cut or too long and were dropped. */
    int getDroppedSysex() const;

    void close();

private:
    class Reader;
    struct Handles;
    std::unique_ptr<Handles> handles;
    std::unique_ptr<Reader> reader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RawMidiPort)
};
