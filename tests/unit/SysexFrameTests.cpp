#include "protocol/SysexBuilder.h"
#include "protocol/SysexData.h"
#include "protocol/SysexPacking.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes frameOf (const SysexBuilder& b)
{
    return Bytes (b.mFrame, b.mFrame + b.mFrameLength);
}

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
    SysexBuilder::static_request_counter = 5;
    EXPECT_EQ (frameOf (SysexBuilder (0x05, &three, 1, 0x01, false)),
               (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05, 0x01, 0x05, 0x03, 0xf7 }));
    EXPECT_EQ (frameOf (SysexBuilder (0x06, nullptr, 0, 0x01, false)),
               (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x06, 0x00, 0x06, 0xf7 }));

    unsigned char abc[] = { 0x61, 0x62, 0x63 };
    SysexBuilder::static_request_counter = 0x33;
    EXPECT_EQ (frameOf (SysexBuilder (0x03, abc, 3, 0x01, true)),
               (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x33, 0x03, 0x03, 0x26,
                        0x30, 0x31, 0x31, 0, 0, 0, 0, 0x05, 0xf7 }));
}
