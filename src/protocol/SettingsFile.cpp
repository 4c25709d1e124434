#include "SettingsFile.h"

#include "protocol/IdentityCodes.h"
#include "protocol/SysexBuilder.h"

namespace
{
constexpr int frameLength = 11;
const unsigned char header[] = { 0xf0, IdentityCodes::manufacturer[0], IdentityCodes::manufacturer[1],
                                 IdentityCodes::manufacturer[2], 0x04, 0x01 };
} // namespace

std::vector<unsigned char> SettingsFile::makeFrame (const SettingInfo& setting, unsigned char value)
{
    const SysexBuilder frame (setting.setCommand, &value, 1, 0x01, false);
    return { frame.mFrame, frame.mFrame + frame.mFrameLength };
}

juce::MemoryBlock SettingsFile::make (const std::vector<unsigned char>& values)
{
    juce::MemoryBlock data;
    const auto& all = SettingTable::all();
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
        if (bytes[start] != 0xf0)
            return fail (number, start, "does not start with F0");

        size_t end = start + 1;
        while (end < size && bytes[end] != 0xf7 && bytes[end] != 0xf0)
            ++end;
        if (end >= size || bytes[end] != 0xf7)
            return fail (number, start, "is truncated: no F7 before the next frame or the end of the file");

        const auto length = end + 1 - start;
        const auto* f = bytes + start;

        if (length < 6 || ! std::equal (header + 1, header + 4, f + 1))
            return fail (number, start, "is not the Zelphoran's (another maker's bytes)");
        if (length != (size_t) frameLength || f[4] != header[4] || f[5] != header[5] || f[7] != 0x01)
            return fail (number, start, "is not a settings frame of " + juce::String (frameLength) + " bytes");

        auto* setting = SettingTable::bySetCommand (f[8]);
        if (setting == nullptr)
            return fail (number, start, "has command " + juce::String::toHexString (f[8]).paddedLeft ('0', 2).toUpperCase()
                                            + ", which sets none of the nine settings");
        if (! setting->takes (f[9]))
            return fail (number, start, juce::String ("gives ") + setting->name + " the value " + juce::String (f[9])
                                            + ", which it does not take");
        if ((f[6] & 0x80) != 0)
            return fail (number, start, "has a request counter above 7F");

        frames.push_back ({ setting, f[9], { f, f + length } });
        start = end + 1;
    }

    if (frames.empty())
    {
        error = "the file holds no frame";
        return false;
    }
    return true;
}
