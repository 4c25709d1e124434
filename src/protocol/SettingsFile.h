// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/SettingTable.h"

#include <vector>

/**
    The settings file: plain SysEx, the nine set frames exactly as the editor sends
    them (F0 00 20 6B 04 01 cc 01 command value F7), so that any SysEx librarian or
    amidi can send it to the instrument. The tool's backup and restore and the
    editor's Save and Load settings read and write it here.
*/
namespace SettingsFile
{
    struct Frame
    {
        const SettingInfo* setting;
        unsigned char value;
        std::vector<unsigned char> bytes;   // as found in the file
    };

    /** The set frame of one setting, as the editor builds it (spends a request counter). */
    std::vector<unsigned char> makeFrame (const SettingInfo& setting, unsigned char value);

    /** The whole file for nine values, one per setting in the table's order. */
    juce::MemoryBlock make (const std::vector<unsigned char>& values);

    /** Reads and checks every frame of the file's bytes. On the first bad frame: false,
        with one sentence naming it in error, and nothing in frames. */
    bool parse (const juce::MemoryBlock& data, std::vector<Frame>& frames, juce::String& error);
}
