// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "firmware/FirmwareCheck.h"
#include "firmware/SettingsKeepingUpdate.h"
#include "protocol/FirmwareVersion.h"
#include "protocol/UpdateTarget.h"

#include <functional>

/** Where the editor's update was asked for. */
enum class UpdateStart
{
    button,       // the firmware tab's update button (ActionCode::firmwareUpdate)
    startupOffer, // the start-up offer for an outdated firmware (its own question asked)
    loaderOffer   // the offer for an instrument found waiting in its loader (asked too)
};

/**
    The update that keeps the settings behind the editor's windows.

    Before anything is sent: which instrument (the connected one; with none, the one
    found, or the person's choice among several), with a target that keeps the update
    off every other Zelphoran when there is more than one; the firmware file checked
    whole (FirmwareCheck), a damaged one refused; and, for the update button, a
    question that names the port, the instrument's firmware and the file's.

    The backup is taken where it can be, a pending one from an update cut short is put
    back once the new firmware runs, and the settings that the new firmware changed are
    offered back in a box and read back.
*/
class EditorUpdateFront final : public SettingsKeepingUpdate::Front
{
public:
    /** The editor's connection: its output (null while not connected), and the steps
        that close it and search for the instrument again. loaderPort: the output of the
        instrument found waiting in its loader, for the loader's offer. */
    EditorUpdateFront (UpdateStart start, const juce::String& loaderPort, std::function<MidiOutputPort*()> connectedOutput,
                       std::function<void()> disconnect, std::function<void()> connect);

    MidiOutputPort* output() override;
    juce::String instrument() override;
    bool confirm() override;
    void notAnswered (const SettingInfo&) override {}
    void saved (const juce::File& savedFile) override { backup = savedFile; }

    // The update is what was asked for: it goes on without the backup.
    bool goOnWithoutSettings (bool, const juce::String&) override { return true; }

    bool update() override;
    bool waitForFirmware() override;
    bool putBack (const std::vector<SettingsKeepingUpdate::Change>& changes) override;

    // Read back, so that a backup is only done with once its settings are there.
    bool checksPutBack() const override { return true; }
    void notTaken (const std::vector<SettingsKeepingUpdate::Change>& stayed) override;

    void foundPendingBackup (const juce::File& file) override;
    void pendingElsewhere (const std::vector<PendingBackups::Entry>& entries) override;
    void backupStillPending (const juce::File& file) override;

    /** The question of the update button, for the instrument on port (empty: none found
        yet) running version (or waiting in its loader), and the file's version (none:
        unknown) and check. */
    static juce::String question (const juce::String& port, const std::optional<FirmwareVersion>& version, bool inLoader,
                                  const std::optional<FirmwareVersion>& fileVersion, const juce::String& fileName,
                                  const FirmwareCheck::Result& check);

private:
    /** Which instrument the update is for; false when the person chose none. */
    bool chooseInstrument();
    /** The firmware file checked: a refused one is told and stops the update. */
    bool checkFile();
    /** A file that cannot be checked, after an offer that asked already: true to go on. */
    bool goOnUnchecked();
    /** The button's question, or after an offer only goOnUnchecked: true to go on. */
    bool askToGoOn();
    /** A backup's file and how to restore it, for a box. */
    static juce::String restoreWords (const juce::File& saved);

    UpdateStart start;
    juce::String loaderPort;
    std::function<MidiOutputPort*()> connectedOutput;
    std::function<void()> disconnect, connect;

    // The instrument: its port (empty when none was found), what it runs.
    juce::String port;
    std::optional<FirmwareVersion> version;
    bool inLoader = false;
    UpdateTarget target;

    juce::File file;
    FirmwareCheck::Result fileCheck;
    juce::File backup;
    bool backupFromEarlierUpdate = false;
    bool backupNamed = false;   // a box has said where the backup is and how to restore it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorUpdateFront)
};
