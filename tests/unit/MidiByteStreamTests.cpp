// SPDX-License-Identifier: GPL-3.0-or-later
// The raw-MIDI byte stream cut into messages: one named case per rule, each fed whole and
// one byte at a time (a raw device hands bytes over in pieces of any size).

#include "sim/MidiByteStream.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Runs a table of byte sequences through MidiByteStream and compares the messages that come out,
// and the number of dropped SysEx messages, with the expected ones. Each row goes to cut(), which
// pushes the input into a stream in pieces and copies out what the callback hands over. The stream
// is new for each call, so no running status or half-read message passes from one row, or one
// piece size, to the next.
struct Case
{
    const char* name;
    Bytes input;
    std::vector<Bytes> messages;
    int dropped;
};

// The limit counts the 0xf0 and the 0xf7 too: with 16, a SysEx with fourteen data bytes still
// passes, and one with fifteen makes 17 bytes and is dropped. piece must be above zero, or the
// loop would never advance.
std::vector<Bytes> cut (const Bytes& input, size_t piece, int& dropped, size_t limit = 16)
{
    MidiByteStream stream (limit);
    std::vector<Bytes> out;
    // The last piece is shortened to what is left, so 5 bytes in pieces of 2 go in as 2, 2 and 1.
    for (size_t i = 0; i < input.size(); i += piece)
        stream.push (input.data() + i, std::min (piece, input.size() - i), [&] (const juce::MidiMessage& m)
                     { out.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize()); });
    dropped = stream.getDroppedSysex();
    return out;
}
} // namespace

TEST (MidiByteStream, CutsTheStreamIntoWholeMessages)
{
    // Messages are listed in the order they are completed, so a real-time byte stands before the
    // note or SysEx it interrupts.
    const std::vector<Case> cases {
        { "note on and off", { 0x90, 60, 100, 0x80, 60, 0 }, { { 0x90, 60, 100 }, { 0x80, 60, 0 } }, 0 },
        { "running status", { 0x90, 60, 100, 62, 90, 64, 0 }, { { 0x90, 60, 100 }, { 0x90, 62, 90 }, { 0x90, 64, 0 } }, 0 },
        { "program change takes one data byte", { 0xc0, 5, 6 }, { { 0xc0, 5 }, { 0xc0, 6 } }, 0 },
        { "a SysEx whole", { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }, { { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 } }, 0 },
        { "real-time inside a SysEx leaves it whole", { 0xf0, 0x01, 0xfe, 0x02, 0xf8, 0xf7 },
          { { 0xfe }, { 0xf8 }, { 0xf0, 0x01, 0x02, 0xf7 } }, 0 },
        { "real-time inside a note", { 0x90, 60, 0xfe, 100 }, { { 0xfe }, { 0x90, 60, 100 } }, 0 },
        { "data bytes without a status are dropped", { 0x01, 0x02, 0x90, 60, 100 }, { { 0x90, 60, 100 } }, 0 },
        { "a SysEx cut by a status byte is dropped", { 0xf0, 0x01, 0x02, 0x90, 60, 100 }, { { 0x90, 60, 100 } }, 1 },
        { "a SysEx cut by another SysEx", { 0xf0, 0x01, 0xf0, 0x02, 0xf7 }, { { 0xf0, 0x02, 0xf7 } }, 1 },
        { "a SysEx longer than the limit is dropped whole",
          { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xf7, 0xfe }, { { 0xfe } }, 1 },
        { "a SysEx just at the limit",
          { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xf7 },
          { { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xf7 } }, 0 },
        { "an end of SysEx alone is ignored", { 0xf7, 0xc0, 1 }, { { 0xc0, 1 } }, 0 },
        { "system common ends running status", { 0x90, 60, 100, 0xf3, 5, 61, 100 }, { { 0x90, 60, 100 }, { 0xf3, 5 } }, 0 },
        { "undefined status bytes are ignored", { 0xf4, 0xf5, 0xf9, 0xfd, 0xf6 }, { { 0xf6 } }, 0 },
        { "a message cut by the end of the stream is held back", { 0x90, 60 }, {}, 0 },
    };

    for (auto& c : cases)
    {
        // One byte more than the input gives a single push, and keeps the piece size above zero
        // even for an empty input.
        for (size_t piece : { c.input.size() + 1, (size_t) 1 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", pieces of " + juce::String ((int) piece));
            int dropped = 0;
            EXPECT_EQ (cut (c.input, piece, dropped), c.messages);
            EXPECT_EQ (dropped, c.dropped);
        }
    }
}
