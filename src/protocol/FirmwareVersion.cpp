// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareVersion.h"

// Converts a firmware version between four bytes and dotted text. fromFileName only cuts the
// version out of the name and leaves the checking to fromText, so both refuse the same malformed
// versions, and fromText reads toText's output back to the same parts.
FirmwareVersion::FirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d) noexcept
    : parts { a, b, c, d }
{
}

FirmwareVersion FirmwareVersion::fromBytes (const juce::uint8* four) noexcept
{
    return { four[0], four[1], four[2], four[3] };
}

std::optional<FirmwareVersion> FirmwareVersion::fromText (const juce::String& text)
{
    // Empty parts count ("1..2.1" is four parts, one of them empty).
    const auto words = juce::StringArray::fromTokens (text, ".", {});
    if (words.size() != 4)
        return std::nullopt;

    FirmwareVersion version;
    for (int i = 0; i < 4; ++i)
    {
        const auto& word = words[i];
        // The length test comes before the conversion, so a long run of digits cannot overflow it:
        // "300" fails only at the range test, while "007" passes as 7.
        if (word.isEmpty() || word.length() > 3 || ! word.containsOnly ("0123456789") || word.getIntValue() > 255)
            return std::nullopt;
        version.parts[(size_t) i] = (unsigned char) word.getIntValue();
    }
    return version;
}

std::optional<FirmwareVersion> FirmwareVersion::fromFileName (const juce::String& name)
{
    const auto stem = name.upToLastOccurrenceOf (".", false, false);
    const auto tail = stem.fromLastOccurrenceOf ("_V", false, true);
    // JUCE returns the whole string when "_V" is not found, so an equal tail means no version.
    if (tail == stem)
        return std::nullopt;
    return fromText (tail);
}

juce::String FirmwareVersion::toText() const
{
    return juce::String (parts[0]) + "." + juce::String (parts[1]) + "." + juce::String (parts[2]) + "."
           + juce::String (parts[3]);
}

bool FirmwareVersion::fitsSysEx() const noexcept
{
    for (auto part : parts)
        if (part > 0x7f)
            return false;
    return true;
}
