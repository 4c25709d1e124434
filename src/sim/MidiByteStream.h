// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

/**
    Cuts a raw MIDI byte stream, as a raw-MIDI device hands it over in pieces of any
    size, into whole messages: running status, real-time bytes in the middle of other
    messages, SysEx of any length up to a limit.

    Every byte is outside input: data bytes without a status are dropped, a SysEx cut
    by another status byte or longer than the limit is dropped whole (and counted),
    undefined status bytes are ignored.
*/
class MidiByteStream final
{
public:
    explicit MidiByteStream (size_t maxSysexBytes = 65536) : sysexLimit (maxSysexBytes) {}

    /** Calls onMessage for each message that this piece completes, in order. */
    void push (const juce::uint8* data, size_t size, const std::function<void (const juce::MidiMessage&)>& onMessage);

    /** SysEx messages dropped so far: cut by a status byte or longer than the limit. */
    int getDroppedSysex() const noexcept { return droppedSysex; }

private:
    void endSysex (bool whole, const std::function<void (const juce::MidiMessage&)>& onMessage);

    size_t sysexLimit;
    std::vector<juce::uint8> sysex;
    bool inSysex = false, sysexTooLong = false;
    juce::uint8 message[3] {};
    int have = 0, need = 0;
    bool runningStatus = false;
    int droppedSysex = 0;
};
