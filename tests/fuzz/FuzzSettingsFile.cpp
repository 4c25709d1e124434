// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool's settings file (SettingsFile::parse).
//
// Promises: a file it takes holds only whole frames, back to back and nothing else,
// each the 11-byte set frame of one of the nine settings with a value that setting
// takes; a file it refuses gives no frame and one sentence that names the frame.

#include "FuzzCheck.h"
#include "protocol/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock file (data, size);
    std::vector<SettingsFile::Frame> frames;
    juce::String error;
    const bool taken = SettingsFile::parse (file, frames, error);

    if (taken)
    {
        FUZZ_CHECK (! frames.empty() && frames.size() * 11 == size);
        size_t offset = 0;
        for (auto& f : frames)
        {
            const auto* b = data + offset;
            FUZZ_CHECK (f.bytes.size() == 11 && std::equal (f.bytes.begin(), f.bytes.end(), b));
            const unsigned char head[] = { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01 };
            FUZZ_CHECK (std::equal (head, head + 6, b) && b[6] < 0x80 && b[7] == 0x01 && b[10] == 0xf7);
            FUZZ_CHECK (f.setting != nullptr && f.setting == SettingTable::bySetCommand (b[8]));
            FUZZ_CHECK (f.value == b[9] && f.setting->takes (f.value));
            offset += 11;
        }
    }
    else
    {
        FUZZ_CHECK (frames.empty() && error.isNotEmpty());
        FUZZ_CHECK (size == 0 ? error == "the file holds no frame" : error.startsWith ("frame "));
    }

    return 0;
}
