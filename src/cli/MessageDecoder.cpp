/*
 * Turns one MIDI message into a line of text for a reader. Complete SysEx goes through
 * describeSysex, which tries identity messages, then the instrument's own frames, then falls back
 * to plain hex; other messages get JUCE's description with their bytes. The order matters, since
 * each test falls through to a more general one and bytes that nothing recognises are still shown
 * in hex.
 */
#include "MessageDecoder.h"

#include "protocol/IdentityCodes.h"
#include "protocol/SettingTable.h"

namespace
{
juce::String hex (const juce::uint8* data, int size)
{
    return juce::String::toHexString (data, size, 1).toUpperCase();
}

juce::String describeSysex (const juce::uint8* d, int n)
{
    if (IdentityCodes::isIdentityRequest (d, n))
        return "identity request";

    if (n >= 15 && IdentityCodes::isIdentityReply (d, n))
    {
        // Three-byte maker IDs start with 00; the version is the last four bytes before F7.
        const int maker = d[5] == 0x00 ? 8 : 6;
        // Family takes 2 bytes, member 2, version 4 and F7 one, which makes the 9. With a one-byte
        // maker ID that asks for 15 bytes, with a three-byte ID 17.
        if (n >= maker + 9)
        {
            const auto* v = d + maker + 4;
            return "identity reply: family " + hex (d + maker, 2) + ", member " + hex (d + maker + 2, 2) + ", version "
                 + juce::String (v[0]) + "." + juce::String (v[1]) + "." + juce::String (v[2]) + "." + juce::String (v[3]);
        }
    }

    if (n >= 10 && IdentityCodes::startsWithManufacturer (d, n) && d[4] == 0x04)
    {
        const auto counter = d[6], command = d[8];
        const auto prefix = "Zelphoran frame " + hex (&counter, 1) + ": ";

        if (d[5] == 0x01 && n == 11)
            if (auto* setting = SettingTable::bySetCommand (command))
                return prefix + setting->name + " = " + (setting->takes (d[9]) ? setting->wordFor (d[9]) : juce::String (d[9]));

        // A request carries the set command plus one: command 0x11 is looked up as 0x10. Zero is
        // excluded because subtracting one would wrap to 255.
        if (d[5] == 0x01 && n == 10 && command > 0)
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

    if (message.isSysEx() && data[0] == 0xf0 && data[size - 1] == 0xf7)
        return describeSysex (data, size);

    if (message.isActiveSense())
        return "active sensing";

    // JUCE names the channel messages and the rest of the system messages itself.
    return message.getDescription() + " (" + hex (data, size) + ")";
}
