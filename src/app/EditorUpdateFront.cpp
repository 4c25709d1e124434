// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorUpdateFront.h"

#include "FirmwareFileChoice.h"
#include "firmware/HWUpdater.h"
#include "platform/DesktopServices.h"

EditorUpdateFront::EditorUpdateFront (std::function<MidiOutputPort*()> output, std::function<void()> close,
                                      std::function<void()> open)
    : connectedOutput (std::move (output)), disconnect (std::move (close)), connect (std::move (open))
{
}

MidiOutputPort* EditorUpdateFront::output()
{
    return connectedOutput();
}

bool EditorUpdateFront::update()
{
    disconnect();
    auto file = FirmwareFileChoice::getFirmwareFile();
    if (file == juce::File())
        file = FirmwareFileChoice::askForFirmwareFile();
    const bool updated = file != juce::File() && HWUpdater::Update (&file);
    connect();
    return updated;
}

// The search has gone on until the instrument was found or the user gave up.
bool EditorUpdateFront::waitForFirmware()
{
    return connectedOutput() != nullptr;
}

bool EditorUpdateFront::putBack (const std::vector<SettingsKeepingUpdate::Change>& changes)
{
    if (changes.empty())
        return false;

    juce::StringArray lines;
    for (auto& c : changes)
        lines.add (juce::String (c.setting->label) + ": " + c.setting->wordFor (c.before) + " -> "
                   + c.setting->wordFor (c.now));

    const auto text = "The new firmware changed " + juce::String (lines.size()) + (lines.size() == 1 ? " setting" : " settings")
                      + ":\n" + lines.joinIntoString ("\n") + "\n\nPut back the settings from before the update?"
                      + (backup != juce::File() ? "\n(They were saved in " + backup.getFullPathName() + ".)" : juce::String());
    return DesktopServices::current().showOkCancelBox (MessageIcon::info, "Settings after the update", text);
}
