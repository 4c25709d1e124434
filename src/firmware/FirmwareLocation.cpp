// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareLocation.h"

#include "platform/RememberedText.h"
#include "platform/SystemFolders.h"

// Lists the folders to search, in order, picks the first one that holds the firmware file, and
// words the message for when none does. One list from searchFolders can serve both find and
// notFoundMessage, so the message names exactly the folders looked in. A file the user chose is
// kept as a remembered path and checked again at each read.
const char* const FirmwareLocation::fileName = ZELPHORAN_FIRMWARE_FILE;

namespace
{
const char* const rememberedName = "firmware-file";

void addOnce (juce::Array<juce::File>& folders, const juce::File& folder)
{
    // An empty File names no folder, and a repeated folder would be searched and listed twice.
    if (folder != juce::File() && ! folders.contains (folder))
        folders.add (folder);
}
} // namespace

juce::Array<juce::File> FirmwareLocation::searchFolders (const juce::File& programFolder)
{
    juce::Array<juce::File> folders;
    addOnce (folders, programFolder);
    for (auto& folder : SystemFolders::dataFolders (programFolder))
        addOnce (folders, folder);
    return folders;
}

juce::File FirmwareLocation::find (const juce::Array<juce::File>& folders)
{
    for (auto& folder : folders)
    {
        const auto file = folder.getChildFile (fileName);
        if (file.existsAsFile())
            return file;
    }
    return {};
}

juce::String FirmwareLocation::listOf (const juce::Array<juce::File>& folders)
{
    juce::StringArray quoted;
    for (auto& folder : folders)
        quoted.add ("\"" + folder.getFullPathName() + "\"");

    // No folders give an empty string; without this branch a single folder would read as: and "A".
    if (quoted.size() <= 1)
        return quoted.joinIntoString ({});
    return quoted.joinIntoString (", ", 0, quoted.size() - 1) + " and " + quoted[quoted.size() - 1];
}

juce::String FirmwareLocation::notFoundMessage (const juce::Array<juce::File>& folders)
{
    const auto where = (folders.size() == 1 ? "the folder " : "the folders ") + listOf (folders);

    return "The firmware file \"" + juce::String (fileName) + "\" was not found in " + where + ".";
}

juce::File FirmwareLocation::rememberedFile()
{
    const auto path = RememberedText::read (rememberedName);
    // Blank or relative text is turned away here, because juce::File expects an absolute path.
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    return file.existsAsFile() ? file : juce::File();
}

bool FirmwareLocation::remember (const juce::File& file)
{
    return RememberedText::write (rememberedName, file.getFullPathName());
}
