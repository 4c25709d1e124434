// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    Joins what a MIDI service hands over in pieces into whole messages, in order: the
    bytes of SysEx messages, in buffers that end anywhere (Windows' MIDI service fills
    one buffer after another), and short messages on their own.

    A SysEx is passed on whole or not at all. One that another message cuts, that grows
    past maximumLength, or during which the service may have lost bytes (lost()), is
    dropped and told through cutSysex() with the number of bytes that had come. Bytes
    outside a SysEx that belong to none are ignored.
*/
class SysexAssembler
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void message (const juce::MidiMessage& message) = 0;
        virtual void cutSysex (int bytesReceived) = 0;
    };

    explicit SysexAssembler (Listener& listener) : out (listener) {}

    /** Bytes of SysEx messages, as a buffer held them. */
    void pushSysexBytes (const juce::uint8* bytes, int count, double time);

    /** One short message (a status byte and its data bytes, at most 3). */
    void pushShortMessage (const juce::uint8* bytes, int count, double time);

    /** The service may have dropped bytes here: what is being joined cannot be trusted. */
    void lost();

    /** The longest SysEx passed on: far more than any instrument's dump. */
    static constexpr size_t maximumLength = 1 << 20;

private:
    void cut();

    Listener& out;
    std::vector<juce::uint8> pending;
    bool inSysex = false, damaged = false, lostBetween = false;
    double startTime = 0;
};
