// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsBackup.h"

#include <algorithm>

#include "platform/SystemFolders.h"
#include "protocol/SettingTable.h"
#include "protocol/SettingsFile.h"
#include "protocol/SysexBuilder.h"
#include "protocol/WireFormat.h"

// Turns the settings' values into a file of SysEx frames and back. Both directions walk
// SettingTable::all(), so position i in a values vector belongs to the table's setting i. save()
// refuses an incomplete set and removes a file it could not finish; load() gives either every
// value or an empty vector.
juce::File SettingsBackup::defaultFolder()
{
    return SystemFolders::stateFolder().getChildFile ("backups");
}

juce::File SettingsBackup::save (const std::vector<unsigned char>& values, const juce::File& folder, juce::String& error)
{
    // Also guards the loop below, which takes one value per table entry without checking the
    // index.
    if (values.size() != SettingTable::all().size())
    {
        error = "not all nine settings were read";
        return {};
    }

    // Another program may make the folder at the same moment: there it is, then.
    if (const auto made = folder.createDirectory(); made.failed() && ! folder.isDirectory())
    {
        error = made.getErrorMessage();
        return {};
    }

    juce::MemoryBlock data;
    size_t i = 0;
    for (auto& s : SettingTable::all())
    {
        unsigned char value = values[i++];
        const SysexBuilder frame (s.setCommand, &value, 1, WireFormat::headerValue, false);
        data.append (frame.mFrame, (size_t) frame.mFrameLength);
    }

    // The name is only exact to the second, so a second backup within it gets a sibling name
    // instead of overwriting the first.
    const auto file = folder.getChildFile ("settings-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S") + ".syx")
                          .getNonexistentSibling (false);
    {
        // The inner scope closes the stream before a failed file is deleted below.
        juce::FileOutputStream out (file);
        if (out.openedOk() && out.write (data.getData(), data.getSize()))
            out.flush();
        if (out.getStatus().failed() || ! out.openedOk())
        {
            error = out.getStatus().getErrorMessage();
            if (error.isEmpty())
                error = "the file could not be written";
        }
    }
    // The text doubles as the failure flag, so callers must pass error in empty.
    if (error.isNotEmpty())
    {
        file.deleteFile();
        return {};
    }
    return file;
}

bool SettingsBackup::load (const juce::File& file, std::vector<unsigned char>& values)
{
    values.clear();
    juce::MemoryBlock data;
    std::vector<SettingsFile::Frame> frames;
    juce::String error;
    if (! file.loadFileAsData (data) || ! SettingsFile::parse (data, frames, error))
        return false;

    for (auto& s : SettingTable::all())
    {
        // Matched by the table entry's address, so the frames may stand in any order in the file;
        // of two for one setting, the first counts.
        const auto frame = std::find_if (frames.begin(), frames.end(),
                                         [&s] (const SettingsFile::Frame& f) { return f.setting == &s; });
        if (frame == frames.end())
        {
            values.clear();
            return false;
        }
        values.push_back (frame->value);
    }
    return true;
}
