// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "firmware/SettingsKeepingUpdate.h"

#include <functional>

/** The update that keeps the settings behind the editor's windows: no question before
    it (the update's own box shows the versions), the backup taken where it can be,
    and the settings that the new firmware changed offered back in a box. */
class EditorUpdateFront final : public SettingsKeepingUpdate::Front
{
public:
    /** The editor's connection: its output (null while not connected), and the steps
        that close it and search for the instrument again. */
    EditorUpdateFront (std::function<MidiOutputPort*()> connectedOutput, std::function<void()> disconnect,
                       std::function<void()> connect);

    MidiOutputPort* output() override;
    bool confirm() override { return true; }
    void notAnswered (const SettingInfo&) override {}
    void saved (const juce::File& file) override { backup = file; }

    // The update is what was asked for: it goes on without the backup.
    bool goOnWithoutSettings (bool, const juce::String&) override { return true; }

    bool update() override;
    bool waitForFirmware() override;
    bool putBack (const std::vector<SettingsKeepingUpdate::Change>& changes) override;

    bool checksPutBack() const override { return false; }
    void notTaken (const std::vector<SettingsKeepingUpdate::Change>&) override {}

private:
    std::function<MidiOutputPort*()> connectedOutput;
    std::function<void()> disconnect, connect;
    juce::File backup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorUpdateFront)
};
