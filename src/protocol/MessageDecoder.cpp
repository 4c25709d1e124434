// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageDecoder.h"

#include "FirmwareVersion.h"
#include "SettingTable.h"
#include "SysexPacking.h"
#include "WireFormat.h"

namespace
{
using Direction = MessageDecoder::Direction;

juce::String hex (const juce::uint8* data, int size)
{
    return juce::String::toHexString (data, size, 1).toUpperCase();
}

juce::String hex (juce::uint8 byte)
{
    return hex (&byte, 1);
}

/** A setting's value in the panel's words, or its number when the setting takes no such byte. */
juce::String valueText (const SettingInfo& setting, juce::uint8 value)
{
    return setting.takes (value) ? setting.wordFor (value) : juce::String (value) + " (no such value)";
}

/** A setting's set or answer (plain, one value byte) or its get request (plain, none);
    empty for any other frame. */
juce::String describeSetting (const juce::uint8* d, int n, Direction direction)
{
    using namespace WireFormat;
    const auto length = d[lengthPosition], command = d[commandPosition];

    if (n == plainFrameOverhead + 1 && length == 1)
        if (auto* setting = SettingTable::bySetCommand (command))
        {
            const auto value = valueText (*setting, d[payloadPosition]);
            return direction == Direction::out ? "sets " + juce::String (setting->name) + " = " + value
                                               : juce::String (setting->name) + " is " + value;
        }

    if (n == plainFrameOverhead && length == 0 && command > 0)
        if (auto* setting = SettingTable::bySetCommand ((juce::uint8) (command - 1)))
            return "asks for " + juce::String (setting->name);

    return {};
}

/** Unpacks a packed frame's payload (its length in byte 7) into out, which holds 256
    bytes. False when the packed bytes are not as many as that length needs; checksumOk
    tells whether the checksum matches the unpacked bytes. */
bool unpack (const juce::uint8* d, int n, juce::uint8* out, bool& checksumOk)
{
    using namespace WireFormat;
    const int length = d[lengthPosition];
    const int packedLength = n - packedFrameOverhead;
    if (packedLength < 0 || packedLength != sysexPackedSize (length))
        return false;

    checksumOk = SysexDataRebiteur (d + packedPosition, length, packedLength, out, d[checksumPosition]) == 0;
    return true;
}

juce::String ackStatus (juce::uint8 status)
{
    namespace Loader = WireFormat::Loader;
    switch (status)
    {
        case Loader::accepted: return "accepted";
        case Loader::acceptedEmpty:
        case Loader::rejected:
        case Loader::rejectedToo:
            return (status == Loader::acceptedEmpty ? "accepted (" : "rejected (") + hex (status) + ")";
        default: return "unknown status " + hex (status);
    }
}

/** A loader's command or acknowledgement; empty for a frame of another form. */
juce::String describeLoader (const juce::uint8* d, int n)
{
    using namespace WireFormat;
    const auto length = d[lengthPosition], command = d[commandPosition];

    if (command == Loader::reboot || command == Loader::start || command == Loader::end)
    {
        if (n != plainFrameOverhead || length != 0)
            return {};
        return command == Loader::reboot ? "reboot into the firmware loader"
             : command == Loader::start  ? "start of the update"
                                         : "end of the update";
    }

    juce::uint8 unpacked[256];
    bool checksumOk = true;
    const auto checksumNote = [&] { return juce::String (checksumOk ? "" : ", checksum wrong"); };

    if (command == Loader::data)
    {
        if (! unpack (d, n, unpacked, checksumOk))
            return {};
        return "data packet of " + juce::String (length) + (length == 1 ? " byte" : " bytes") + checksumNote();
    }

    if (command == Loader::acknowledge)
    {
        // The updater takes an acknowledgement without payload as accepted.
        if (length == 0 && (n == plainFrameOverhead || n == packedFrameOverhead))
            return "acknowledged: accepted (no status)";
        if (length == 0 || ! unpack (d, n, unpacked, checksumOk))
            return {};
        return "acknowledged: " + ackStatus (unpacked[0]) + checksumNote();
    }

    return {};
}

juce::String describeSysex (const juce::uint8* d, int n, Direction direction)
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
        const auto command = d[commandPosition];
        const auto prefix = "Zelphoran frame " + hex (d[counterPosition]) + ": ";

        if (d[5] == headerValue)
        {
            auto words = describeSetting (d, n, direction);
            if (words.isEmpty())
                words = describeLoader (d, n);
            if (words.isNotEmpty())
                return prefix + words;
        }

        return prefix + "command " + hex (command) + " (" + hex (d, n) + ")";
    }

    return "SysEx " + hex (d, n);
}
} // namespace

juce::String MessageDecoder::describe (const juce::MidiMessage& message, Direction direction)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (data == nullptr || size <= 0)
        return "empty message";

    if (message.isSysEx() && data[0] == WireFormat::sysexStart && data[size - 1] == WireFormat::sysexEnd)
        return describeSysex (data, size, direction);

    if (message.isActiveSense())
        return "active sensing";

    // JUCE names the channel messages and the rest of the system messages itself.
    return message.getDescription() + " (" + hex (data, size) + ")";
}
