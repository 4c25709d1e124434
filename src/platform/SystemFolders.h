// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The folders that differ from one system to the next, each family in a file of its
    own (SystemFoldersPosix.cpp, SystemFoldersWindows.cpp, SystemFoldersMac.cpp),
    chosen by the build:

    | what                     | Linux                        | Windows                      | macOS |
    |--------------------------|------------------------------|------------------------------|-------|
    | the program's state      | $XDG_STATE_HOME/zelphoran    | %LOCALAPPDATA%\Zelphoran     | ~/Library/Application Support/Zelphoran |
    | data (after the program) | $XDG_DATA_HOME/zelphoran,    | %LOCALAPPDATA%\Zelphoran,    | the bundle's Contents/Resources, |
    |                          | each $XDG_DATA_DIRS/zelphoran| %PROGRAMDATA%\Zelphoran      | then the state folder |
    | the per-user meeting     | $XDG_RUNTIME_DIR (else the   | (named objects of the        | as Linux |
    |   point of two launches  |   temporary folder)          |   user's session instead)    |       |
*/
namespace SystemFolders
{
    /** Where the program keeps what it remembers: backups, the remembered firmware
        file, the demo's state. */
    juce::File stateFolder();

    /** Where a firmware file is looked for after the program's own folder, in order,
        each once. */
    juce::Array<juce::File> dataFolders (const juce::File& programFolder);

    /** A folder of this user alone, for the lock and the channel that keep one
        editor per user. */
    juce::File runtimeFolder();
}
