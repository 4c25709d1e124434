// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFileChooser.h"

#include "platform/ChooserFolder.h"
#include "platform/DesktopServices.h"

namespace
{
// Saving and loading share this key, so a folder remembered by one is where the other opens next.
const char* const kind = "settings-folder";
const char* const patterns = "*.syx";

void remember (const juce::File& chosen)
{
    ChooserFolder::remember (kind, chosen);
}
} // namespace

juce::File SettingsFileChooser::lastFolder()
{
    return ChooserFolder::startFolder (kind);
}

juce::File SettingsFileChooser::chooseToSave()
{
    // Year first, so the suggested names sort by date; two saves on one day get the same
    // suggestion.
    const auto suggested = lastFolder().getChildFile ("Zelphoran settings "
                                                      + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".syx");
    auto chosen = DesktopServices::current().chooseFileToSave ("Save settings", suggested, patterns);
    if (chosen == juce::File())
        return {};
    // Replaces a different extension instead of adding to it: "mine" and "mine.txt" both become
    // "mine.syx".
    if (! chosen.hasFileExtension ("syx"))
        chosen = chosen.withFileExtension ("syx");
    remember (chosen);
    return chosen;
}

juce::File SettingsFileChooser::chooseToOpen()
{
    const auto chosen = DesktopServices::current().chooseFileToOpen ("Load settings", lastFolder(), patterns);
    // Covers a cancelled chooser and a path that is no existing file; neither changes the
    // remembered folder.
    if (! chosen.existsAsFile())
        return {};
    remember (chosen);
    return chosen;
}
