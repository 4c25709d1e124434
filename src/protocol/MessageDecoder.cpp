// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageDecoder.h"

#include "protocol/FirmwareVersion.h"
#include "protocol/WireFormat.h"
#include "protocol/SettingTable.h"

namespace
{
juce::String hex (const juce::uint8* data, int size)
{
    return juce::String::toHexString (data, size, 1).toUpperCase();
}

juce::String describeSysex (const juce::uint8* d, int n)
{
    if (WireFormat::isIdentityRequest (d, n))
        return "identity request";

    if (n >= 15 && WireFormat::isIdentityReply (d, n))
    {
        // Three-byte maker IDs start with 00; the version is the last four bytes before F7.
        const int maker = d[5] == 0x00 ? 8 : 6;
        if (n >= maker + 9)
        {
            return "identity reply: family " + hex (d + maker, 2) + ", member " + hex (d + maker + 2, 2) + ", version "
                 + FirmwareVersion::fromBytes (d + maker + 4).toText();
        }
    }

    using namespace WireFormat;
    if (n >= plainFrameOverhead && startsWithManufacturer (d, n) && d[4] == frameByte4)
    {
        const auto counter = d[counterPosition], command = d[commandPosition];
        const auto prefix = "Zelphoran frame " + hex (&counter, 1) + ": ";
        const bool ours = d[5] == headerValue;

        if (ours && n == plainFrameOverhead + 1)
            if (auto* setting = SettingTable::bySetCommand (command))
            {
                const auto value = d[payloadPosition];
                return prefix + setting->name + " = " + (setting->takes (value) ? setting->wordFor (value) : juce::String (value));
            }

        if (ours && n == plainFrameOverhead && command > 0)
            if (auto* setting = SettingTable::bySetCommand ((juce::uint8) (command - 1)))
                return prefix + "asks for " + setting->name;

        return prefix + "command " + hex (&command, 1) + " (" + hex (d, n) + ")";
    }

    return "SysEx " + hex (d, n);
}
} // namespace

juce::String MessageDecoder::describe (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (data == nullptr || size <= 0)
        return "empty message";

    if (message.isSysEx() && data[0] == WireFormat::sysexStart && data[size - 1] == WireFormat::sysexEnd)
        return describeSysex (data, size);

    if (message.isActiveSense())
        return "active sensing";

    // JUCE names the channel messages and the rest of the system messages itself.
    return message.getDescription() + " (" + hex (data, size) + ")";
}
