// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/SysexBuilder.h"
#include "protocol/SysexData.h"
#include "protocol/SysexPacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Copies only the mFrameLength bytes in use. A refused frame has length 0 and so compares equal to
// an empty list.
Bytes frameOf (const SysexBuilder& b)
{
    return Bytes (b.mFrame, b.mFrame + b.mFrameLength);
}

// Room goes in as the capacity of out and comes back as the packed size, to which out is then cut.
// The 0xAA filling makes the zero padding in the expected bytes something the packer must have
// written itself.
Bytes pack (Bytes in, unsigned char& checksum, int room = 64)
{
    Bytes out ((size_t) room, 0xAA);
    EXPECT_EQ (SysexDataDebiteur (in.data(), (int) in.size(), out.data(), &room, &checksum), 0);
    out.resize ((size_t) room);
    return out;
}
} // namespace

TEST (SysexPacking, WorkedExamples)
{
    // Seven bytes become eight of 7 bits: each is shifted right by one, and the bits shifted out
    // are gathered in the eighth, the first byte's in bit 0. 0x61, 0x62, 0x63 give 0x30, 0x31,
    // 0x31 and low bits 1, 0, 1, so 0x05. A short block is padded with zeros. The checksum is the
    // sum of the unpacked bytes modulo 128: 0x61 + 0x62 + 0x63 = 0x126, which leaves 0x26.
    struct Case { Bytes in; Bytes packed; unsigned char checksum; };
    const Case cases[] = {
        { { 0x61, 0x62, 0x63 }, { 0x30, 0x31, 0x31, 0, 0, 0, 0, 0x05 }, 0x26 },
        { { 0x01, 0x80, 0xff }, { 0x00, 0x40, 0x7f, 0, 0, 0, 0, 0x05 }, 0x00 },
        { { 1, 2, 3, 4, 5, 6, 7, 8 },
          { 0x00, 0x01, 0x01, 0x02, 0x02, 0x03, 0x03, 0x55, 0x04, 0, 0, 0, 0, 0, 0, 0 }, 0x24 },
        { Bytes (7, 0xff), Bytes (8, 0x7f), 0x79 },
    };

    for (auto& c : cases)
    {
        unsigned char checksum = 0;
        EXPECT_EQ (pack (c.in, checksum), c.packed);
        EXPECT_EQ (checksum, c.checksum);
    }
}

TEST (SysexFrame, WorkedExamples)
{
    unsigned char three = 0x03;
    // The counter is static and shared by every builder, so it is set before the frames are
    // compared. It lands in byte 6, followed by the payload length and the command. The first
    // frame uses 5 and moves it on, which is why the second carries 6.
    SysexBuilder::static_request_counter = 5;
    EXPECT_EQ (frameOf (SysexBuilder (0x05, &three, 1, 0x01, false)),
               (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05, 0x01, 0x05, 0x03, 0xf7 }));
    EXPECT_EQ (frameOf (SysexBuilder (0x06, nullptr, 0, 0x01, false)),
               (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x06, 0x00, 0x06, 0xf7 }));

    unsigned char abc[] = { 0x61, 0x62, 0x63 };
    // A packed frame has one byte more ahead of its data: the checksum 0x26 in byte 9. Byte 7
    // still gives the unpacked length, 3, though eight packed bytes follow.
    SysexBuilder::static_request_counter = 0x33;
    EXPECT_EQ (frameOf (SysexBuilder (0x03, abc, 3, 0x01, true)),
               (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x33, 0x03, 0x03, 0x26,
                        0x30, 0x31, 0x31, 0, 0, 0, 0, 0x05, 0xf7 }));
}

TEST (SysexFrame, AnAnswerCarriesTheGivenCounterAndLeavesTheRequestCounterAlone)
{
    // The instrument's side: it echoes the host's counter in its answers.
    unsigned char three = 0x03, abc[] = { 0x61, 0x62, 0x63 }, tooMany[29] = {};
    // An empty frame stands for a refusal: 29 bytes pack into five blocks, 40 bytes, and with 11
    // around them make 51, over the 48 a frame can hold.
    struct Case { unsigned char counter, command; unsigned char* payload; unsigned char length; bool packed; Bytes frame; };
    const Case cases[] = {
        { 0x05, 0x05, &three, 1, false, { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05, 0x01, 0x05, 0x03, 0xf7 } },
        { 0x7f, 0x03, abc, 3, true,
          { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x7f, 0x03, 0x03, 0x26, 0x30, 0x31, 0x31, 0, 0, 0, 0, 0x05, 0xf7 } },
        { 0x10, 0x03, tooMany, 29, true, {} },
    };

    for (auto& c : cases)
    {
        // 0x21 is none of the counters given in the table, so a frame that took the shared
        // counter, or an answer that moved it, would show.
        SysexBuilder::static_request_counter = 0x21;
        SysexBuilder answer;
        answer.buildAnswer (c.counter, c.command, c.payload, c.length, c.packed);
        EXPECT_EQ (frameOf (answer), c.frame) << "counter " << (int) c.counter;
        EXPECT_EQ (SysexBuilder::static_request_counter, 0x21);
    }
}

TEST (SysexFrame, CounterRunsThrough128ValuesThenWraps)
{
    SysexBuilder::static_request_counter = 0;
    // 129 frames are one more than the counter has values: frame 127 carries 127, frame 128
    // carries 0 again, and the counter is left at 1.
    for (int i = 0; i < 129; ++i)
    {
        SysexBuilder frame (0x06, nullptr, 0, 0x01, false);
        EXPECT_EQ (frame.mFrame[6], i % 128);
    }
    EXPECT_EQ (SysexBuilder::static_request_counter, 1);
}

TEST (SysexFrame, PackedSizesAndLimits)
{
    // Packed data grows in whole blocks of eight, so 7 bytes take 8 and 8 bytes take 16. The
    // longest here, 28, makes a frame of 11 + 32 = 43 bytes.
    const struct { int length; int packed; } cases[] = { { 0, 0 }, { 1, 8 }, { 7, 8 }, { 8, 16 },
                                                         { 14, 16 }, { 15, 24 }, { 28, 32 } };
    unsigned char payload[38] = {};
    for (auto c : cases)
    {
        SysexBuilder frame (0x03, payload, (unsigned char) c.length, 0x01, true);
        EXPECT_EQ (frame.mFrameLength, 11 + c.packed) << c.length;
        EXPECT_EQ (frame.mFrame[frame.mFrameLength - 1], 0xf7);
    }

    // Beyond the 48-byte frame nothing is built and no counter value is spent.
    SysexBuilder::static_request_counter = 9;
    // Unpacked, the frame adds only 10 bytes, so 38 fill it exactly and 39 are one too many. Of
    // these three frames just the middle one is built, which moves the counter from 9 to 10.
    EXPECT_EQ (SysexBuilder (0x03, payload, 29, 0x01, true).mFrameLength, 0);
    EXPECT_EQ (SysexBuilder (0x03, payload, 38, 0x01, false).mFrameLength, 48);
    EXPECT_EQ (SysexBuilder (0x03, payload, 39, 0x01, false).mFrameLength, 0);
    EXPECT_EQ (SysexBuilder::static_request_counter, 10);
}

TEST (SysexPacking, RefusesTooLittleRoomAndWrongPackedLengths)
{
    unsigned char in[8] = { 1, 2, 3, 4, 5, 6, 7, 8 }, out[16], checksum = 0;
    std::fill (std::begin (out), std::end (out), 0xAA);
    // Eight bytes need two blocks, 16 bytes, so this room is one short. The refusal must come
    // before anything is written, and room must keep its value.
    int room = 15;
    EXPECT_EQ (SysexDataDebiteur (in, 8, out, &room, &checksum), -1);
    EXPECT_EQ (room, 15);
    EXPECT_EQ (out[0], 0xAA);

    unsigned char unpacked[8] = {};
    EXPECT_EQ (SysexDataRebiteur (out, 8, 8, unpacked, 0), -1);   // 8 bytes need 16 packed
    // All seven low bits are set in the last byte, so this unpacks to seven 0xff. Their sum, 1785,
    // leaves 0x79 modulo 128; 0x7a is one off, and a wrong checksum has its own result, -3, apart
    // from the -1 for a wrong length.
    const unsigned char sevenFF[8] = { 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f };
    EXPECT_EQ (SysexDataRebiteur (sevenFF, 7, 8, unpacked, 0x79), 0);
    EXPECT_EQ (SysexDataRebiteur (sevenFF, 7, 8, unpacked, 0x7a), -3);
    EXPECT_EQ (unpacked[6], 0xff);                                 // delivered all the same
}

TEST (SysexPacking, EveryLengthUpTo28RoundTrips)
{
    // The fixed seed gives the same bytes on each run, so a failing length can be repeated.
    juce::Random random (28);
    for (int length = 0; length <= 28; ++length)
    {
        unsigned char in[28], packed[37], out[28];
        for (auto& b : in)
            b = (unsigned char) random.nextInt (256);

        // Room is reset for each length because the call overwrites it with the packed size. 37 is
        // more than the 32 that the longest input needs.
        int room = 37;
        unsigned char checksum = 0;
        ASSERT_EQ (SysexDataDebiteur (in, length, packed, &room, &checksum), 0);
        ASSERT_EQ (room, sysexPackedSize (length));
        ASSERT_EQ (SysexDataRebiteur (packed, length, room, out, checksum), 0) << length;
        EXPECT_TRUE (std::equal (in, in + length, out)) << length;
    }
}

TEST (SysexPacking, LongInputsWithAmpleRoomEitherPackWholeOrAreRefusedUntouched)
{
    // The routine is public and its count is kept in 8 bits: every input it accepts
    // must land block after block, its count exact, and nothing may wrap over the start.
    struct Case
    {
        int length;
        int result;
    };
    // The limit lies where the packed size leaves 8 bits: 217 bytes are 31 blocks, 248 bytes,
    // while 218 need a 32nd block and reach 256. At 225 the size is 264, which would wrap to 8 and
    // look small again.
    const Case cases[] = { { 210, 0 }, { 216, 0 }, { 217, 0 }, { 218, -1 }, { 224, -1 }, { 225, -1 }, { 300, -1 } };

    juce::Random random (217);
    for (auto c : cases)
    {
        SCOPED_TRACE (c.length);
        std::vector<unsigned char> in ((size_t) c.length);
        for (auto& b : in)
            b = (unsigned char) random.nextInt (256);

        // 400 is more than the 344 that 300 bytes would need, so a refusal here cannot come from
        // lack of room.
        std::vector<unsigned char> out (400, 0xAA);
        int room = (int) out.size();
        // A checksum has 7 bits, so 0xAA cannot be a computed one and shows below whether the call
        // wrote to it.
        unsigned char checksum = 0xAA;
        ASSERT_EQ (SysexDataDebiteur (in.data(), c.length, out.data(), &room, &checksum), c.result);

        if (c.result != 0)
        {
            EXPECT_EQ (room, 400);
            EXPECT_EQ (checksum, 0xAA);
            EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (auto b) { return b == 0xAA; }));
            continue;
        }

        EXPECT_EQ (room, sysexPackedSize (c.length));
        EXPECT_EQ (out[(size_t) room], 0xAA); // nothing beyond the packed bytes

        std::vector<unsigned char> back ((size_t) c.length);
        ASSERT_EQ (SysexDataRebiteur (out.data(), c.length, room, back.data(), checksum), 0);
        EXPECT_EQ (back, in);
    }
}

TEST (SysexPacking, PackedSizesDoNotOverflowNearTheIntLimit)
{
    // The limit is 7 * 306783378 + 1, so max needs one block more than max - 1. Its packed size,
    // 2454267032, does not fit an int, hence the long long in the expected values. A negative
    // length counts as nothing to pack.
    const int max = std::numeric_limits<int>::max();
    EXPECT_EQ (sysexPackedSize (-1), 0);
    EXPECT_EQ (sysexPackedSize (max), 8LL * (max / 7 + 1));
    EXPECT_EQ (sysexPackedSize (max - 1), 8LL * (max / 7));   // max - 1 is a multiple of 7
    EXPECT_GT (sysexPackedSize (max), (long long) max);

    // A length that would pack beyond any int room is refused, nothing read or written.
    unsigned char out[8] = {};
    // Even the largest room an int can state is smaller than the packed size. Out has just eight
    // bytes and serves as both input and output, so the calls must refuse before they touch it.
    int room = max;
    unsigned char checksum = 0;
    EXPECT_EQ (SysexDataDebiteur (out, max, out, &room, &checksum), -1);
    EXPECT_EQ (SysexDataRebiteur (out, max, max, out, 0), -1);
}

TEST (SysexData, DecodesAReceivedFrameAndRefusesOneLongerThanItsBuffer)
{
    unsigned char abc[] = { 0x61, 0x62, 0x63 };
    SysexBuilder frame (0x04, abc, 3, 0x01, true);

    SysexData data;
    ASSERT_TRUE (data.fill (frame.toMidiMessage()));
    unsigned char out[28];
    std::fill (std::begin (out), std::end (out), 0xAA);
    // Byte 7 holds the unpacked length, 3. The packed length is not in the frame and follows from
    // its size: 19 - 11 = 8. The 9 is where the checksum stands, with the packed data right behind
    // it.
    int length = data.mFrame[7];
    EXPECT_EQ (data.DecodeData (out, length, 9, data.mFrameLength - 11), 0);
    EXPECT_EQ (Bytes (out, out + 3), (Bytes { 0x61, 0x62, 0x63 }));

    // A packed length that does not match leaves the cleared output.
    EXPECT_EQ (data.DecodeData (out, length, 9, 16), -1);
    EXPECT_EQ (Bytes (out, out + 3), (Bytes { 0, 0, 0 }));

    // 49 bytes, one more than the frame buffer holds, with a proper start and end so that its
    // length is what sets it apart.
    std::vector<juce::uint8> tooLong (49, 0);
    tooLong.front() = 0xf0;
    tooLong.back() = 0xf7;
    EXPECT_FALSE (data.fill (juce::MidiMessage (tooLong.data(), (int) tooLong.size())));
}
