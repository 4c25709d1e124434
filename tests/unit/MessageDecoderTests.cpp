// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of the messages to and from the instrument: one line for a frame of
// every kind, in both directions.
#include "ProtocolBytes.h"
#include "protocol/MessageDecoder.h"
#include "protocol/SettingTable.h"
#include "protocol/SysexBuilder.h"
#include "protocol/WireFormat.h"

#include <gtest/gtest.h>

using namespace ProtocolBytes;

namespace
{
/** A packed frame as the loader and the updater send it, with the counter given. */
Bytes packedFrame (unsigned char command, Bytes payload, unsigned char counter)
{
    // The last argument asks for the packed form, which carries a checksum and lets payload bytes
    // above 7F travel as 7-bit data. The length is passed as one byte, so a payload here must not
    // exceed 255 bytes.
    SysexBuilder frame;
    frame.buildAnswer (counter, command, payload.data(), (unsigned char) payload.size(), true);
    // The builder is a local, so the bytes up to mFrameLength are copied out of it before it goes.
    return Bytes (frame.mFrame, frame.mFrame + frame.mFrameLength);
}

// The frame is taken by value, so the caller's stays whole: data28 is the starting point of
// several cases. The index isn't checked and must lie inside the frame.
Bytes withByte (Bytes bytes, size_t index, unsigned char value)
{
    bytes[index] = value;
    return bytes;
}

Bytes withoutByte (Bytes bytes, size_t index)
{
    // The index must be below the size, since erasing at or past the end is undefined. The bytes
    // behind it move down by one, F7 included, so the frame still ends properly but is one byte
    // short.
    bytes.erase (bytes.begin() + (std::ptrdiff_t) index);
    return bytes;
}

juce::String hex (const Bytes& bytes)
{
    // Groups of one byte put a space between the bytes, and the upper case matches the decoder's
    // own hex, so the result can be set straight into an expected line.
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 1).toUpperCase();
}

Bytes image (int length)
{
    Bytes bytes;
    // The values run 11, 48, 85, 122, 159 and wrap at 256. From the fifth on some exceed 7F, so an
    // image of 28 bytes can't pass through SysEx without packing.
    for (int i = 0; i < length; ++i)
        bytes.push_back ((unsigned char) (i * 37 + 11));
    return bytes;
}
} // namespace

TEST (MessageDecoder, EveryKindOfMessageInBothDirections)
{
    // This one full packet, with counter 05, serves whole, with a wrong checksum and cut short, so
    // those cases differ in just the byte they name.
    const auto data28 = packedFrame (0x03, image (28), 0x05);
    // Channels count from 0 on the wire: 0F is shown as 16, and 10 as "all". A packed payload of
    // one byte takes a checksum and eight bytes after the command, while the length byte still
    // says 01; with one of them gone the frame no longer matches its length and is shown in hex. A
    // wrong checksum is different: the frame has its full form, so it is still decoded and the
    // fault is added to the line. Flipping the lowest bit of the checksum makes sure that it
    // differs from the right one.
    const struct
    {
        const char* name;
        Bytes bytes;
        juce::String out;   // going to the instrument
        juce::String in;    // coming from it; empty: the same line
    } cases[] = {
        { "identity request", identityRequest, "identity request", {} },
        { "identity reply", identityReply(), "identity reply: family 04 00, member 01 01, version 1.0.2.1", {} },
        { "identity reply of the loader", identityReply (0x01, 0x01, 0x03, { 1, 0, 0, 9 }),
          "identity reply: family 04 00, member 01 03, version 1.0.0.9", {} },

        { "set of a channel", frame (0x05, { 0x0f }, 0x03), "Zelphoran frame 03: sets midi-in = 16",
          "Zelphoran frame 03: midi-in is 16" },
        { "set of a channel to all", frame (0x05, { 0x10 }, 0x7f), "Zelphoran frame 7F: sets midi-in = all",
          "Zelphoran frame 7F: midi-in is all" },
        { "set of a curve", frame (0x11, { 0x02 }, 0x01), "Zelphoran frame 01: sets velocity-curve = exponential",
          "Zelphoran frame 01: velocity-curve is exponential" },
        { "set of a switch", frame (0x25, { 0x01 }, 0x10), "Zelphoran frame 10: sets arp-hold = on",
          "Zelphoran frame 10: arp-hold is on" },
        { "a value the setting does not take", frame (0x0d, { 0x05 }, 0x02),
          "Zelphoran frame 02: sets legato = 5 (no such value)", "Zelphoran frame 02: legato is 5 (no such value)" },
        { "get of a channel", frame (0x06, {}, 0x04), "Zelphoran frame 04: asks for midi-in", {} },
        { "get of a curve", frame (0x12, {}, 0x02), "Zelphoran frame 02: asks for velocity-curve", {} },
        { "get of the last setting", frame (0x26, {}, 0x08), "Zelphoran frame 08: asks for arp-hold", {} },

        { "reboot", frame (0x00, {}, 0x00), "Zelphoran frame 00: reboot into the firmware loader", {} },
        { "start", frame (0x01, {}, 0x00), "Zelphoran frame 00: start of the update", {} },
        { "end", frame (0x02, {}, 0x0a), "Zelphoran frame 0A: end of the update", {} },
        { "data, full", data28, "Zelphoran frame 05: data packet of 28 bytes", {} },
        { "data, one byte", packedFrame (0x03, { 0x42 }, 0x06), "Zelphoran frame 06: data packet of 1 byte", {} },
        { "data, checksum wrong", withByte (data28, WireFormat::checksumPosition, (unsigned char) (data28[9] ^ 1)),
          "Zelphoran frame 05: data packet of 28 bytes, checksum wrong", {} },
        { "ack accepted", packedFrame (0x04, { 0x00 }, 0x05), "Zelphoran frame 05: acknowledged: accepted", {} },
        { "ack accepted FD", packedFrame (0x04, { 0xfd }, 0x05), "Zelphoran frame 05: acknowledged: accepted (FD)", {} },
        { "ack without status", frame (0x04, {}, 0x00), "Zelphoran frame 00: acknowledged: accepted (no status)", {} },
        { "ack rejected FE", packedFrame (0x04, { 0xfe }, 0x21), "Zelphoran frame 21: acknowledged: rejected (FE)", {} },
        { "ack rejected FF", packedFrame (0x04, { 0xff }, 0x21), "Zelphoran frame 21: acknowledged: rejected (FF)", {} },
        { "ack of unknown status", packedFrame (0x04, { 0x42 }, 0x02),
          "Zelphoran frame 02: acknowledged: unknown status 42", {} },
        { "ack, checksum wrong", withByte (packedFrame (0x04, { 0xfe }, 0x03), WireFormat::checksumPosition, 0x00),
          "Zelphoran frame 03: acknowledged: rejected (FE), checksum wrong", {} },

        // Frames that are not whole, or not of a known form, in hex.
        { "data cut short", withoutByte (data28, 20),
          "Zelphoran frame 05: command 03 (" + hex (withoutByte (data28, 20)) + ")", {} },
        { "set with no value", frame (0x05, {}, 0x03), "Zelphoran frame 03: command 05 (F0 00 20 6B 04 01 03 00 05 F7)", {} },
        { "set whose length byte is wrong", withByte (frame (0x05, { 0x01 }, 0x03), WireFormat::lengthPosition, 0x02),
          "Zelphoran frame 03: command 05 (F0 00 20 6B 04 01 03 02 05 01 F7)", {} },
        { "start with a payload", frame (0x01, { 0x00 }, 0x00),
          "Zelphoran frame 00: command 01 (F0 00 20 6B 04 01 00 01 01 00 F7)", {} },
        { "ack whose payload is cut", withoutByte (packedFrame (0x04, { 0x00 }, 0x01), 12),
          "Zelphoran frame 01: command 04 (F0 00 20 6B 04 01 01 01 04 00 00 00 00 00 00 00 00 F7)", {} },
        { "unknown command", frame (0x30, { 0x01 }, 0x03), "Zelphoran frame 03: command 30 (F0 00 20 6B 04 01 03 01 30 01 F7)", {} },
        { "another header value", withByte (frame (0x05, { 0x01 }, 0x03), 5, 0x02),
          "Zelphoran frame 03: command 05 (F0 00 20 6B 04 02 03 01 05 01 F7)", {} },
        { "frame header cut short", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05, 0xf7 }, "SysEx F0 00 20 6B 04 01 05 F7", {} },
        { "identity reply cut short", withoutByte (identityReply(), 8), "SysEx F0 7E 01 06 02 00 20 6B 00 01 01 01 00 02 01 F7", {} },
        { "another maker's SysEx", { 0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7 },
          "SysEx F0 41 10 42 12 40 00 7F 00 41 F7", {} },
        { "an empty SysEx", { 0xf0, 0xf7 }, "SysEx F0 F7", {} },

        { "a channel message", { 0x90, 0x3c, 0x64 }, "Note on C3 Velocity 100 Channel 1 (90 3C 64)", {} },
        { "active sensing", { 0xfe }, "active sensing", {} },
    };

    using Direction = MessageDecoder::Direction;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One message is described twice and only the direction changes. It matters for a
        // setting's frame alone: going out it is an order ("sets midi-in = 16"), coming in it
        // reports the state ("midi-in is 16"), because the instrument answers a request with the
        // set command.
        const auto m = message (c.bytes);
        EXPECT_EQ (MessageDecoder::describe (m, Direction::out), c.out);
        // An empty "in" falls back to the outgoing line, which also proves that the direction
        // leaves the other kinds of message alone.
        EXPECT_EQ (MessageDecoder::describe (m, Direction::in), c.in.isNotEmpty() ? c.in : c.out);
    }
}

TEST (MessageDecoder, NoSettingUsesACommandByteOfTheLoader)
{
    // A frame tells by its command byte alone whether it is a setting's or the loader's.
    for (auto& setting : SettingTable::all())
    {
        SCOPED_TRACE (setting.name);
        // The loader's commands in the table above run from 00 to 04, ending with the
        // acknowledgement, and the lowest setting there is set by 05. A new setting must therefore
        // take a command above the acknowledgement, or its frames would be read as the loader's.
        EXPECT_GT (setting.setCommand, WireFormat::Loader::acknowledge);
    }
}
