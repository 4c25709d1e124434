// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysexAssembler.h"

// Sorts bytes one at a time into pending; the flags last from call to call, so a SysEx may span
// many buffers. F0 opens one, and F7 closes it and either passes it on or reports it cut.
// pushShortMessage() and lost() act on the same state, so calls must come in the order the data
// arrived.
void SysexAssembler::pushSysexBytes (const juce::uint8* bytes, int count, double time)
{
    for (int i = 0; i < count; ++i)
    {
        const auto byte = bytes[i];
        if (byte >= 0xf8)   // real-time messages may come between any two bytes
        {
            out.message (juce::MidiMessage (byte, time));
        }
        else if (byte == 0xf0)
        {
            if (inSysex)
                cut();
            else if (lostBetween)
                out.cutSysex (0);   // what was lost held a message of its own
            pending.assign (1, byte);
            inSysex = true;
            damaged = false;
            lostBetween = false;
            // The whole message bears the time of the buffer that held its F0.
            startTime = time;
        }
        else if (! inSysex)
        {
            // The rest of a SysEx whose start was lost.
            if (lostBetween)
            {
                // Cleared so that the remaining bytes are reported once, not one by one.
                lostBetween = false;
                out.cutSysex (0);
            }
        }
        else if (byte == 0xf7)
        {
            pending.push_back (byte);
            inSysex = false;
            if (damaged)
                out.cutSysex ((int) pending.size());
            else
                out.message (juce::MidiMessage (pending.data(), (int) pending.size(), startTime));
            pending.clear();
        }
        else if (byte >= 0x80)
        {
            cut();   // another message began: this SysEx will never end
        }
        else if (pending.size() < maximumLength)
        {
            pending.push_back (byte);
        }
        else
        {
            // Still inside the SysEx: its further data bytes are swallowed until a status byte
            // ends it.
            damaged = true;
        }
    }
}

void SysexAssembler::pushShortMessage (const juce::uint8* bytes, int count, double time)
{
    if (count < 1 || bytes[0] < 0x80 || bytes[0] == 0xf0 || bytes[0] == 0xf7)
        return;
    if (bytes[0] < 0xf8 && inSysex)
        cut();
    // The status byte decides the length: C0 05 00 goes out as two bytes, while 90 3C lacks its
    // third and is dropped.
    const int length = juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]);
    if (length > count)
        return;
    for (int i = 1; i < length; ++i)
        if (bytes[i] >= 0x80)
            return;
    out.message (juce::MidiMessage (bytes, length, time));
}

void SysexAssembler::lost()
{
    if (inSysex)
        damaged = true;
    else
        lostBetween = true;
}

void SysexAssembler::cut()
{
    // Read before pending is cleared, and the state is reset before the listener hears of it.
    const int received = (int) pending.size();
    inSysex = false;
    pending.clear();
    out.cutSysex (received);
}
