// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of MIDI messages that `monitor` prints (MessageDecoder::describe), with
// any bytes as one message, in both directions.
//
// Promises: one non-empty line for any bytes in either direction, reading none past the
// message's end: the same bytes with other bytes behind them (the time stamp that
// follows a short message inside its object, where the address sanitizer cannot see)
// give the same line.

#include "FuzzCheck.h"
#include "protocol/MessageDecoder.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0)
    {
        using Direction = MessageDecoder::Direction;
        juce::MidiMessage message (data, (int) size, 0.0);
        const juce::String lines[] = { MessageDecoder::describe (message, Direction::in),
                                       MessageDecoder::describe (message, Direction::out) };
        for (auto& line : lines)
            FUZZ_CHECK (line.isNotEmpty() && ! line.containsAnyOf ("\r\n"));

        double behind;
        const juce::uint8 pattern[sizeof (double)] = { 0xf7, 0x7e, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04 };
        std::memcpy (&behind, pattern, sizeof (behind));
        message.setTimeStamp (behind);
        FUZZ_CHECK (MessageDecoder::describe (message, Direction::in) == lines[0]);
        FUZZ_CHECK (MessageDecoder::describe (message, Direction::out) == lines[1]);
    }
    return 0;
}
