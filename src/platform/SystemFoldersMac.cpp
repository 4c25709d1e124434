// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemFolders.h"

// macOS. Not built on the project's machines (no SDK there): written so that a build
// on a Mac needs nothing else of this layer.

namespace
{
juce::File applicationSupport()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Zelphoran");
}
} // namespace

juce::File SystemFolders::stateFolder()
{
    return applicationSupport();
}

juce::Array<juce::File> SystemFolders::dataFolders (const juce::File& programFolder)
{
    // programFolder is Contents/MacOS inside the application bundle.
    juce::Array<juce::File> folders;
    const auto resources = programFolder.getSiblingFile ("Resources");
    if (resources.isDirectory())
        folders.add (resources);
    folders.add (applicationSupport());
    return folders;
}

juce::File SystemFolders::runtimeFolder()
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("TMPDIR", {}));
    if (folder.isDirectory())
        return folder;
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
