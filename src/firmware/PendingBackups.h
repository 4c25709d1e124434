// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    The settings backups that an update has not yet put back, with the instrument
    each belongs to (its MIDI port's name): kept in the backups folder beside them
    ("pending.json"), from the moment the backup is saved until an update of that
    instrument has put the settings back and read them back. So an update cut short
    (the program ended, the upload given up) and finished later, by the editor or the
    tool, still gets the instrument's settings back.

    One entry per instrument: a newer backup of it takes the older one's place (the
    older file stays where it is). Read and written by whichever program updates.
*/
namespace PendingBackups
{
    struct Entry
    {
        juce::String instrument;
        juce::File file;
    };

    /** Every pending backup whose file is still there, the newest first. */
    std::vector<Entry> all (const juce::File& backupFolder);

    /** The pending backup of the instrument on one of these ports, if there is one. */
    std::optional<Entry> find (const juce::File& backupFolder, const juce::StringArray& instrumentPorts);

    /** Marks the backup just saved as pending for this instrument; false (with the
        reason in error) when it could not be written down. */
    bool add (const juce::File& backupFolder, const juce::String& instrument, const juce::File& file,
              juce::String& error);

    /** The backup's settings are back on its instrument: no longer pending. */
    void done (const juce::File& backupFolder, const juce::File& file);

    /** The line that puts a backup's settings back by hand. */
    juce::String restoreCommand (const juce::File& file);
}
