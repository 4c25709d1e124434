// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/**
    The instrument's firmware version: the four bytes A.B.C.D of its identity reply,
    written as the four numbers in decimal joined by dots ("1.0.2.1", "255.0.10.7": no
    leading zeros, no fixed width) and ordered part by part from the first.

    Read back from text (a state file, an option, a firmware file's name), a version
    is exactly four parts, each one to three digits from 0 to 255: the range of the
    byte it stands for. "1.0.300.1" is no version, not 1.0.44.1. On the wire each part
    is a SysEx data byte, at most 127: fitsSysEx tells whether an instrument can send it.
*/
class FirmwareVersion final
{
public:
    /** 0.0.0.0, what is known before any instrument answered. */
    FirmwareVersion() = default;
    FirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d) noexcept;

    /** The four bytes as an identity reply carries them, A first. */
    static FirmwareVersion fromBytes (const juce::uint8* four) noexcept;

    /** "A.B.C.D"; nothing when the text is not four parts of 0 to 255. */
    static std::optional<FirmwareVersion> fromText (const juce::String& text);

    /** The version in a firmware file's name, after its last "_V" and before its
        extension ("Zelphoran_Firmware_Release_V1.0.2.1.zfw"); nothing when it has none. */
    static std::optional<FirmwareVersion> fromFileName (const juce::String& name);

    juce::String toText() const;

    /** True when every part is a SysEx data byte (0 to 127). */
    bool fitsSysEx() const noexcept;

    unsigned char operator[] (int part) const noexcept { return parts[(size_t) part]; }
    unsigned char& operator[] (int part) noexcept { return parts[(size_t) part]; }

    bool operator== (const FirmwareVersion& other) const noexcept { return parts == other.parts; }
    bool operator!= (const FirmwareVersion& other) const noexcept { return parts != other.parts; }
    bool operator< (const FirmwareVersion& other) const noexcept { return parts < other.parts; }
    bool operator> (const FirmwareVersion& other) const noexcept { return other.parts < parts; }
    bool operator<= (const FirmwareVersion& other) const noexcept { return ! (other.parts < parts); }
    bool operator>= (const FirmwareVersion& other) const noexcept { return ! (parts < other.parts); }

private:
    std::array<unsigned char, 4> parts {};
};
