// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware version: read from text, a file's name and the reply's bytes, written
// back, and ordered.

#include "protocol/FirmwareVersion.h"

#include <gtest/gtest.h>

TEST (FirmwareVersion, TextIsFourPartsOfZeroTo255AndIsWrittenWithoutLeadingZeros)
{
    const struct
    {
        const char* text;
        const char* written;   // nullptr: no version
    } cases[] = {
        { "1.0.2.1", "1.0.2.1" },
        { "255.0.10.7", "255.0.10.7" },
        { "0.0.0.0", "0.0.0.0" },
        { "001.0.02.1", "1.0.2.1" },
        { "127.128.254.255", "127.128.254.255" },
        // Out of a byte's range.
        { "1.0.256.1", nullptr },
        { "1.0.300.1", nullptr },
        { "1.0.0001.1", nullptr },
        { "99999999999.0.0.0", nullptr },
        // Malformed.
        { "", nullptr },
        { "1.0..1", nullptr },
        { "1.0.2.1x", nullptr },
        { "a.b.c.d", nullptr },
        { "-1.0.2.1", nullptr },
        { "+1.0.2.1", nullptr },
        { " 1.0.2.1", nullptr },
        { "1.0.2.1\n", nullptr },
        { "1,0,2,1", nullptr },
        // Too few or too many parts.
        { "1.0.2", nullptr },
        { "1", nullptr },
        { "1.0.2.1.0", nullptr },
        { "1.0.2.1.", nullptr },
        { ".1.0.2.1", nullptr },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto version = FirmwareVersion::fromText (c.text);
        ASSERT_EQ (version.has_value(), c.written != nullptr);
        if (version)
        {
            EXPECT_EQ (version->toText(), c.written);
        }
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
        const char* version;   // nullptr: none in the name
    } names[] = {
        { "Zelphoran_Firmware_Release_V1.0.2.1.zfw", "1.0.2.1" },
        { "firmware_v1.1.0.0.zfw", "1.1.0.0" },
        { "old_V0.9.9.9_V1.0.3.7.zfw", "1.0.3.7" },
        { "firmware.zfw", nullptr },
        { "Zelphoran_Firmware_Release_V1.0.2.zfw", nullptr },
        { "Zelphoran_Firmware_Release_V1.0.300.1.zfw", nullptr },
        { "Zelphoran_Firmware_Release_V1.0.2.1", nullptr },   // the last part is taken for the extension
    };
    for (auto& n : names)
    {
        SCOPED_TRACE (n.name);
        const auto version = FirmwareVersion::fromFileName (n.name);
        ASSERT_EQ (version.has_value(), n.version != nullptr);
        if (version)
        {
            EXPECT_EQ (version->toText(), n.version);
        }
    }
}

TEST (FirmwareVersion, OnlyPartsUpTo127FitASysExMessage)
{
    EXPECT_TRUE (FirmwareVersion (127, 0, 127, 1).fitsSysEx());
    EXPECT_TRUE (FirmwareVersion().fitsSysEx());
    for (int part = 0; part < 4; ++part)
    {
        FirmwareVersion version (1, 0, 2, 1);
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
