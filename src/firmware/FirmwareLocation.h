// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Where the firmware file is looked for, the same way by every program: first in
    the folder that holds the program (where the build puts it), then in the system's
    data folders (SystemFolders): on Linux $XDG_DATA_HOME/zelphoran/ (by default
    ~/.local/share/zelphoran/), then the zelphoran/ folder of each entry of
    $XDG_DATA_DIRS (by default /usr/local/share and /usr/share); on Windows
    %LOCALAPPDATA%\Zelphoran, then %PROGRAMDATA%\Zelphoran. That is where a person or
    a later package puts a new firmware file.
*/
namespace FirmwareLocation
{
    /** The firmware file's name, a build setting: "Zelphoran_Firmware_Release_V1.0.2.1.zfw". */
    extern const char* const fileName;

    /** The folders looked in, in order, each once; relative entries of the XDG
        variables are ignored, as the base directory rules ask. */
    juce::Array<juce::File> searchFolders (const juce::File& programFolder);

    /** The firmware file in the first of these folders that holds one; a
        non-existent File when none does. */
    juce::File find (const juce::Array<juce::File>& folders);

    /** The folders, each quoted, joined as in a sentence ("A", "B" and "C"). */
    juce::String listOf (const juce::Array<juce::File>& folders);

    /** The start of the message that tells the file was not found: its name and
        every folder looked in, as one sentence. */
    juce::String notFoundMessage (const juce::Array<juce::File>& folders);

    /** A firmware file the user chose once, when none was found in the folders;
        a non-existent File when there is none or it has gone since. */
    juce::File rememberedFile();

    /** Remembers a chosen firmware file for the next time; false if it could not be
        written down. */
    bool remember (const juce::File& file);
}
