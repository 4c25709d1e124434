// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware version: read from text, a file's name and the reply's bytes, written
// back, and ordered.

#include "protocol/FirmwareVersion.h"

#include <gtest/gtest.h>

namespace
{
/** What was read, as text; "none" when nothing was. */
std::string shown (const std::optional<FirmwareVersion>& version)
{
    // The text is turned into a std::string so that EXPECT_EQ compares it with a table's const
    // char* by content and prints both readably on a failure.
    return version ? version->toText().toStdString() : "none";
}
} // namespace

TEST (FirmwareVersion, TextIsFourPartsOfZeroTo255AndIsWrittenWithoutLeadingZeros)
{
    // A part may be written with up to three digits, leading zeros included: 001 reads as 1 and is
    // written back so, while 0001 is refused although its value would fit. The eleven digits of
    // 99999999999 go past a 32-bit int, so the range test must not rest on a number that has
    // already overflowed.
    const struct
    {
        const char* text;
        const char* written;   // "none": no version
    } cases[] = {
        { "1.0.2.1", "1.0.2.1" },
        { "255.0.10.7", "255.0.10.7" },
        { "0.0.0.0", "0.0.0.0" },
        { "001.0.02.1", "1.0.2.1" },
        { "127.128.254.255", "127.128.254.255" },
        // Out of a byte's range.
        { "1.0.256.1", "none" },
        { "1.0.300.1", "none" },
        { "1.0.0001.1", "none" },
        { "99999999999.0.0.0", "none" },
        // Malformed.
        { "", "none" },
        { "1.0..1", "none" },
        { "1.0.2.1x", "none" },
        { "a.b.c.d", "none" },
        { "-1.0.2.1", "none" },
        { "+1.0.2.1", "none" },
        { " 1.0.2.1", "none" },
        { "1.0.2.1\n", "none" },
        { "1,0,2,1", "none" },
        // Too few or too many parts.
        { "1.0.2", "none" },
        { "1", "none" },
        { "1.0.2.1.0", "none" },
        { "1.0.2.1.", "none" },
        { ".1.0.2.1", "none" },
    };
    for (auto& c : cases)
    {
        // The text is added to the failure message because the cases share this one line.
        EXPECT_EQ (shown (FirmwareVersion::fromText (c.text)), c.written) << c.text;
    }
}

TEST (FirmwareVersion, TheReplysBytesAndTheFileNameGiveTheSameVersion)
{
    const juce::uint8 bytes[] = { 0x01, 0x00, 0x02, 0x01 };
    const FirmwareVersion fromBytes = FirmwareVersion::fromBytes (bytes);
    EXPECT_EQ (fromBytes, FirmwareVersion (1, 0, 2, 1));
    EXPECT_EQ (fromBytes.toText(), "1.0.2.1");
    EXPECT_EQ (FirmwareVersion().toText(), "0.0.0.0");

    const struct
    {
        const char* name;
        const char* version;   // "none": none in the name
    } names[] = {
        { "Zelphoran_Firmware_Release_V1.0.2.1.zfw", "1.0.2.1" },
        { "firmware_v1.1.0.0.zfw", "1.1.0.0" },
        { "old_V0.9.9.9_V1.0.3.7.zfw", "1.0.3.7" },
        { "firmware.zfw", "none" },
        { "Zelphoran_Firmware_Release_V1.0.2.zfw", "none" },
        { "Zelphoran_Firmware_Release_V1.0.300.1.zfw", "none" },
        { "Zelphoran_Firmware_Release_V1.0.2.1", "none" },   // the last part is taken for the extension
    };
    for (auto& n : names)
    {
        EXPECT_EQ (shown (FirmwareVersion::fromFileName (n.name)), n.version) << n.name;
    }
}

TEST (FirmwareVersion, OnlyPartsUpTo127FitASysExMessage)
{
    EXPECT_TRUE (FirmwareVersion (127, 0, 127, 1).fitsSysEx());
    EXPECT_TRUE (FirmwareVersion().fitsSysEx());
    for (int part = 0; part < 4; ++part)
    {
        FirmwareVersion version (1, 0, 2, 1);
        // 128 is the first value with the top bit set, and a data byte inside a SysEx message has
        // only seven bits.
        version[part] = 128;
        EXPECT_FALSE (version.fitsSysEx()) << version.toText();
    }
}

TEST (FirmwareVersion, VersionsAreOrderedPartByPartFromTheFirstAsNumbers)
{
    // Oldest first, compared as numbers and not as text: 1.0.10.0 comes after 1.0.2.1,
    // 10.0.0.0 after 9.9.9.9.
    const FirmwareVersion ordered[] = { { 0, 0, 0, 0 }, { 0, 9, 9, 9 },   { 1, 0, 0, 9 },  { 1, 0, 1, 0 },
                                        { 1, 0, 2, 1 }, { 1, 0, 10, 0 },  { 1, 1, 0, 0 },  { 2, 0, 0, 0 },
                                        { 9, 9, 9, 9 }, { 10, 0, 0, 0 },  { 255, 255, 255, 255 } };
    const int count = (int) std::size (ordered);
    // The place in the list is the expected order, so the list must stay strictly ascending and
    // without duplicates; a new version goes in at its rank. Each pair is compared both ways round
    // and with itself, so an operator that disagrees with the others shows up.
    for (int i = 0; i < count; ++i)
    {
        for (int j = 0; j < count; ++j)
        {
            const auto& a = ordered[i];
            const auto& b = ordered[j];
            SCOPED_TRACE (a.toText() + " against " + b.toText());
            EXPECT_EQ (a == b, i == j);
            EXPECT_EQ (a != b, i != j);
            EXPECT_EQ (a < b, i < j);
            EXPECT_EQ (a <= b, i <= j);
            EXPECT_EQ (a > b, i > j);
            EXPECT_EQ (a >= b, i >= j);
        }
    }
}
