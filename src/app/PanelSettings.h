// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingChange.h"
#include "midi/MidiOutputPort.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class MainAppWindow;

/**
    The instrument's settings on the editor's panel, one for each row of SettingTable:
    the values shown as the instrument's, the changes sent with their undo history,
    the settings read from the instrument, and the settings files.

    Every setting goes through the table's operations and the panel's showSetting: a
    new row of SettingTable is read, shown, changed, undone, saved and loaded here
    without any change to this class.

    Runs on the message thread.
*/
class PanelSettings final
{
public:
    /** The connection the settings go over: the application object. */
    class Connection
    {
    public:
        virtual ~Connection() = default;

        /** The output of the open connection; null while not connected. */
        virtual MidiOutputPort* getConnectedOutput() = 0;
        /** Changes each time the connection opens or closes. */
        virtual juce::uint32 getConnectionSerial() = 0;
        /** The instrument did not answer a read: the connection, if still open, is
            closed, and the user told that it could not communicate. */
        virtual void closeUnanswered() = 0;
        /** A value could not be sent: the connection is closed and the user told the
            instrument has been disconnected. */
        virtual void closeAndTellDisconnected() = 0;
        /** Not connected because the instrument waits in its firmware loader (its last
            update did not end), as far as the last search or watch knows. */
        virtual bool instrumentWaitsInLoader() = 0;
    };

    /** What was asked for while not connected, for the words of the refusal. */
    enum class Refused
    {
        change, // a setting clicked, an undo or a redo
        save,
        load
    };

    PanelSettings (Connection& connection, MainAppWindow& window);

    /** Reads every setting from the instrument into the panel. Afresh, the history is
        cleared; read again (keepHistory), it stays unless a value read differs from the
        one shown: its steps started from values that the instrument no longer holds.
        A setting clicked while its own request waited keeps the click's value: the
        click went out after the request. True when all were read and shown; false when
        not connected, when the program is closing, when the connection changed during
        a read, or when the instrument did not answer (the connection is then closed). */
    bool readIntoPanel (bool keepHistory = false);

    /** The settings from the instrument, in the table's order; false if one is not answered. */
    bool read (std::vector<unsigned char>& values);

    /** Shows one setting's value on the panel, and keeps it as the value shown. */
    void show (const SettingInfo& setting, unsigned char value);

    /** Sends one setting and shows it on the panel; false when it could not be sent. */
    bool apply (const SettingInfo& setting, unsigned char value);

    /** A setting changed on the panel: sent, as one step of the history when the value
        before it is known; false when it could not be sent. */
    bool change (const SettingInfo& setting, unsigned char value);

    /** Ctrl+Z or Ctrl+Y: one step back or forward, with the connection closed when a
        value could not be sent. */
    void undoOrRedo (bool redo);

    /** A setting changed (or null: another step asked for) while not connected: the
        control goes back to what the instrument holds, and the user learns that what
        was asked for waits for the instrument, and what it waits for: to be connected,
        or to have its firmware update finished. */
    void refuseWhileNotConnected (const SettingInfo* setting, Refused what = Refused::change);

    /** Saves the settings, read from the instrument, in a settings file that the user chooses. */
    void save();
    /** Loads a settings file that the user chooses: as loadFrom. */
    void load();
    /** Loads a settings file opened from outside the editor (its command line, a .syx
        opened from the desktop): as loadFrom, once the file is there; one that has gone
        (or a folder) is said so, and nothing is sent. */
    void loadFromDesktop (const juce::File& file);
    /** Loads the settings file: checks every frame, sends them, reads them all back and
        says which differ. One step of the undo history. */
    void loadFrom (const juce::File& file);

    /** The changes made in the editor, for Ctrl+Z and Ctrl+Y. */
    juce::UndoManager& getUndoManager() noexcept { return history; }

private:
    /** Performs one step of changes through the undo history; false when a value could not be sent. */
    bool perform (std::vector<SettingChange::Value> values);
    int shownValue (const SettingInfo& setting) const;
    bool isConnected() { return connection.getConnectedOutput() != nullptr; }

    Connection& connection;
    MainAppWindow& window;
    // The values the panel shows as the instrument's, by the table's order; -1 not known.
    std::vector<int> shown;
    juce::UndoManager history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSettings)
};
