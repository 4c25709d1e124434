// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemFolders.h"

// Linux and the other systems that follow the XDG base directory rules.

namespace
{
const char* const folderName = "zelphoran";

juce::String environment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

/** An XDG base folder: the variable's value when it is an absolute path, otherwise
    the default under the home folder. */
juce::File baseFolder (const char* variable, const char* defaultUnderHome)
{
    const auto value = environment (variable);
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (defaultUnderHome);
}
} // namespace

juce::File SystemFolders::stateFolder()
{
    return baseFolder ("XDG_STATE_HOME", ".local/state").getChildFile (folderName);
}

juce::Array<juce::File> SystemFolders::dataFolders (const juce::File&)
{
    juce::Array<juce::File> folders;
    folders.add (baseFolder ("XDG_DATA_HOME", ".local/share").getChildFile (folderName));

    // Relative entries are ignored, as the base directory rules ask.
    auto dataDirs = environment ("XDG_DATA_DIRS");
    if (dataDirs.trim().isEmpty())
        dataDirs = "/usr/local/share/:/usr/share/";

    for (auto& entry : juce::StringArray::fromTokens (dataDirs, ":", {}))
        if (juce::File::isAbsolutePath (entry))
            folders.add (juce::File (entry).getChildFile (folderName));

    return folders;
}

juce::File SystemFolders::runtimeFolder()
{
    const juce::File folder (environment ("XDG_RUNTIME_DIR"));
    if (juce::File::isAbsolutePath (folder.getFullPathName()) && folder.isDirectory())
        return folder;
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
