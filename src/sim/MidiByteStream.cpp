// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiByteStream.h"

namespace
{
/** Data bytes after a status byte; -1 for a status that takes none or is undefined. */
int dataBytesAfter (juce::uint8 status)
{
    // Channel messages carry their channel in the low four bits, so the high four decide; F0 and
    // above need the whole byte.
    switch (status & 0xf0)
    {
        case 0x80: case 0x90: case 0xa0: case 0xb0: case 0xe0: return 2;
        case 0xc0: case 0xd0: return 1;
        default: break;
    }
    switch (status)
    {
        case 0xf1: case 0xf3: return 1;
        case 0xf2: return 2;
        case 0xf6: return 0;
        default: return -1;   // F4, F5 undefined
    }
}
} // namespace

// All parsing state lives in members, so a message may be split anywhere between two calls.
void MidiByteStream::push (const juce::uint8* data, size_t size, const std::function<void (const juce::MidiMessage&)>& onMessage)
{
    for (size_t i = 0; i < size; ++i)
    {
        const auto b = data[i];

        if (b >= 0xf8)
        {
            // Real-time bytes may come anywhere, also inside a SysEx, and leave it whole.
            if (b != 0xf9 && b != 0xfd)
                onMessage (juce::MidiMessage (&b, 1, 0.0));
            // Skipping the rest leaves have and need untouched: 90 3C F8 40 delivers F8 first,
            // then 90 3C 40.
            continue;
        }

        if (b == 0xf7)
        {
            if (inSysex)
                endSysex (true, onMessage);
            continue;
        }

        if (b >= 0x80)
        {
            if (inSysex)
                endSysex (false, onMessage);   // cut by another message

            // A new status abandons any half-received message. With need at 0, data after an
            // undefined status is dropped until the next valid one.
            have = 0;
            runningStatus = false;
            need = 0;
            if (b == 0xf0)
            {
                inSysex = true;
                sysexTooLong = false;
                sysex.assign (1, b);
                continue;
            }

            const int n = dataBytesAfter (b);
            if (n < 0)
                continue;
            if (n == 0)
            {
                onMessage (juce::MidiMessage (&b, 1, 0.0));
                continue;
            }
            message[0] = b;
            need = n;
            // Keeping need set lets later data reuse the status: 90 3C 40 3E 40 gives two
            // messages, 90 3C 40 and 90 3E 40.
            runningStatus = b < 0xf0;   // channel messages only
            continue;
        }

        // A data byte.
        if (inSysex)
        {
            // The one added reserves room for F7, so a delivered SysEx is at most sysexLimit
            // bytes, both ends included. Past that, bytes are discarded but the SysEx stays open
            // until a status ends it.
            if (sysex.size() + 1 < sysexLimit)
                sysex.push_back (b);
            else
                sysexTooLong = true;
            continue;
        }
        if (need == 0)
            continue;   // no status to belong to

        message[1 + have++] = b;
        if (have == need)
        {
            onMessage (juce::MidiMessage (message, 1 + need, 0.0));
            have = 0;
            if (! runningStatus)
                need = 0;
        }
    }
}

// Both endings come through here, so an overlong SysEx that is also cut counts as one drop.
void MidiByteStream::endSysex (bool whole, const std::function<void (const juce::MidiMessage&)>& onMessage)
{
    inSysex = false;
    if (! whole || sysexTooLong)
    {
        ++droppedSysex;
        sysex.clear();
        return;
    }
    sysex.push_back (0xf7);
    onMessage (juce::MidiMessage (sysex.data(), (int) sysex.size(), 0.0));
    sysex.clear();
}
