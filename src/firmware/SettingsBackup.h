// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The nine settings saved before a firmware update, by the editor and the tool
    alike: plain SysEx, the nine set frames in the settings table's order, in a file
    named by the date and time, so that `zelphoran restore` or any SysEx librarian
    can send them back.
*/
namespace SettingsBackup
{
    /** The state folder's backups: $XDG_STATE_HOME/zelphoran/backups (by default under
        ~/.local/state) on Linux, %LOCALAPPDATA%\Zelphoran\backups on Windows. */
    juce::File defaultFolder();

    /** Saves the values (one per setting, in the table's order) in a new file in the
        folder; the file, or a non-existent File with the reason in error. */
    juce::File save (const std::vector<unsigned char>& values, const juce::File& folder, juce::String& error);

    /** Reads a backup back: true with one value per setting in the table's order when
        the file holds a whole, valid frame for each of the nine. */
    bool load (const juce::File& file, std::vector<unsigned char>& values);
}
