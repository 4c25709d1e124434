// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemFolders.h"

#include <windows.h>

#include <shlobj.h>

namespace
{
const char* const folderName = "Zelphoran";

/** A known folder of the shell (its Unicode path, so that a user named "Zoë" works);
    the environment variable that names it when the shell cannot say. */
juce::File knownFolder (REFKNOWNFOLDERID id, const char* variable)
{
    PWSTR path = nullptr;
    juce::File folder;
    if (SHGetKnownFolderPath (id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path != nullptr)
        folder = juce::File (juce::String (path));
    CoTaskMemFree (path);

    if (folder == juce::File())
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
        if (juce::File::isAbsolutePath (value))
            folder = juce::File (value);
    }
    return folder;
}
} // namespace

juce::File SystemFolders::stateFolder()
{
    // The environment first: that is what a person (and a test) sets for one run.
    const auto value = juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {});
    const auto base = juce::File::isAbsolutePath (value) ? juce::File (value)
                                                         : knownFolder (FOLDERID_LocalAppData, "LOCALAPPDATA");
    return base.getChildFile (folderName);
}

juce::Array<juce::File> SystemFolders::dataFolders (const juce::File&)
{
    juce::Array<juce::File> folders;
    folders.add (stateFolder());

    const auto value = juce::SystemStats::getEnvironmentVariable ("PROGRAMDATA", {});
    const auto common = juce::File::isAbsolutePath (value) ? juce::File (value)
                                                           : knownFolder (FOLDERID_ProgramData, "PROGRAMDATA");
    if (common != juce::File())
        folders.add (common.getChildFile (folderName));
    return folders;
}

juce::File SystemFolders::runtimeFolder()
{
    // The single-instance rule uses named objects of the session, not files.
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
