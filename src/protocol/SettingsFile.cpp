// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include "protocol/WireFormat.h"
#include "protocol/SysexBuilder.h"

namespace
{
// A settings frame is a plain frame with one payload byte.
constexpr int frameLength = WireFormat::plainFrameOverhead + 1;
} // namespace

// The frame is copied out because mFrame belongs to the local builder and dies with it. Each call
// advances the shared request counter, so two calls with the same arguments differ in byte 6.
std::vector<unsigned char> SettingsFile::makeFrame (const SettingInfo& setting, unsigned char value)
{
    const SysexBuilder frame (setting.setCommand, &value, 1, WireFormat::headerValue, false);
    return { frame.mFrame, frame.mFrame + frame.mFrameLength };
}

juce::MemoryBlock SettingsFile::make (const std::vector<unsigned char>& values)
{
    juce::MemoryBlock data;
    const auto& all = SettingTable::all();
    // Values pair with settings by position only. The shorter list ends the loop, so missing
    // values give a shorter file and surplus ones are ignored.
    for (size_t i = 0; i < all.size() && i < values.size(); ++i)
    {
        const auto frame = makeFrame (all[i], values[i]);
        data.append (frame.data(), frame.size());
    }
    return data;
}

bool SettingsFile::parse (const juce::MemoryBlock& data, std::vector<Frame>& frames, juce::String& error)
{
    frames.clear();
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto size = data.getSize();

    // Clearing here drops the frames accepted before the bad one, so a caller never sees half a
    // file. It returns false so that each check can report and leave in one statement.
    auto fail = [&] (int number, size_t offset, const juce::String& why)
    {
        frames.clear();
        error = "frame " + juce::String (number) + " (byte " + juce::String ((juce::int64) offset) + "): " + why;
        return false;
    };

    int number = 0;
    for (size_t start = 0; start < size;)
    {
        ++number;
        if (bytes[start] != WireFormat::sysexStart)
            return fail (number, start, "does not start with F0");

        size_t end = start + 1;
        // Stopping at F0 as well as F7 pins a missing end on the frame that lacks it, instead of
        // swallowing the next one.
        while (end < size && bytes[end] != WireFormat::sysexEnd && bytes[end] != WireFormat::sysexStart)
            ++end;
        if (end >= size || bytes[end] != WireFormat::sysexEnd)
            return fail (number, start, "is truncated: no F7 before the next frame or the end of the file");

        const auto length = end + 1 - start;
        const auto* f = bytes + start;

        using namespace WireFormat;
        if (length < 6 || ! startsWithManufacturer (f, (int) length))
            return fail (number, start, "is not the Zelphoran's (another maker's bytes)");
        // This must come before the reads below: it proves that the command at byte 8 and the
        // value at byte 9 exist. One payload byte makes 10 + 1 = 11 bytes.
        if (length != (size_t) frameLength || ! hasFrameHeader (f, (int) length) || f[lengthPosition] != 1)
            return fail (number, start, "is not a settings frame of " + juce::String (frameLength) + " bytes");

        const auto command = f[commandPosition], value = f[payloadPosition];
        auto* setting = SettingTable::bySetCommand (command);
        if (setting == nullptr)
            return fail (number, start, "has command " + juce::String::toHexString (command).paddedLeft ('0', 2).toUpperCase()
                                            + ", which sets none of the nine settings");
        if (! setting->takes (value))
            return fail (number, start, juce::String ("gives ") + setting->name + " the value " + juce::String (value)
                                            + ", which it does not take");
        if (f[counterPosition] >= requestCounterRange)
            return fail (number, start, "has a request counter above 7F");

        // Frames stay in file order. Neither a full set of nine nor distinct settings is required,
        // so a partial file passes and a repeated setting appears twice.
        frames.push_back ({ setting, value, { f, f + length } });
        start = end + 1;
    }

    if (frames.empty())
    {
        error = "the file holds no frame";
        return false;
    }
    return true;
}
