// SPDX-License-Identifier: GPL-3.0-or-later
#include "RememberedText.h"

#include "SystemFolders.h"

// Stores one small text file per name; nothing is cached between calls.
juce::String RememberedText::read (const juce::String& name)
{
    return SystemFolders::stateFolder().getChildFile (name).loadFileAsString().trim();
}

bool RememberedText::write (const juce::String& name, const juce::String& line)
{
    const auto folder = SystemFolders::stateFolder();
    // createDirectory also succeeds when the folder exists; a failure skips the write.
    return folder.createDirectory().wasOk() && folder.getChildFile (name).replaceWithText (line + "\n");
}
