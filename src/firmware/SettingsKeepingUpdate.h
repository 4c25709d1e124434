// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PendingBackups.h"
#include "midi/MidiOutputPort.h"
#include "protocol/SettingTable.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/**
    A firmware update that keeps the instrument's nine settings, the same for every
    program:

      1. before anything is sent, the front shows what is about to happen (the port,
         the versions) and may stop there;
      2. the nine settings are read and saved (SettingsBackup) while the instrument
         runs its firmware, and the backup is marked pending for that instrument
         (PendingBackups); in its loader there is nothing to read, and the backup that
         the update which left it there saved is the one kept;
      3. the update itself, behind the front's windows or progress line (HWUpdater);
      4. the wait for the instrument to come back running its firmware;
      5. the settings are read again and compared with those saved;
      6. what the new firmware changed is put back on the front's word, and read once
         more where the front wants to know that it took; only settings put back and
         read back (or found unchanged) end the backup's pending state.

    The steps and their order are the engine's; what each says, and whether it asks,
    is the front's: the editor's boxes, or the tool's lines and JSON document. Runs on
    the thread that calls run; only static members: never instantiated.
*/
class SettingsKeepingUpdate final
{
public:
    /** A setting that the new firmware changed: its value before the update and now. */
    struct Change
    {
        const SettingInfo* setting;
        unsigned char before, now;
    };

    /** What a program supplies; called on the thread that runs the update. */
    class Front
    {
    public:
        virtual ~Front() = default;

        /** The port to the instrument as it is now, for every read and write of a
            setting; null once it is gone. */
        virtual MidiOutputPort* output() = 0;

        /** The name of the instrument's MIDI port as the front knows it now (empty when
            it knows none): the backup belongs to the instrument of that name. */
        virtual juce::String instrument() = 0;

        /** Step 1: shows what is about to happen; false stops with nothing sent. */
        virtual bool confirm() = 0;

        /** A setting that the instrument did not answer for, or that could not be asked
            for because output() had no port. */
        virtual void notAnswered (const SettingInfo& setting) = 0;

        /** Step 2: the settings were saved in file. */
        virtual void saved (const juce::File& file) = 0;

        /** Step 2 failed: the settings could not be read (readFailed) or not saved
            (error says why). True goes on with the update, keeping nothing; false stops
            with nothing sent. */
        virtual bool goOnWithoutSettings (bool readFailed, const juce::String& error) = 0;

        /** Step 3: the update itself, the settings connection given up first if it
            must be; true when the whole firmware went over. */
        virtual bool update() = 0;

        /** Step 4: waits until the instrument runs its firmware again and output()
            reaches it; false when it did not come back. */
        virtual bool waitForFirmware() = 0;

        /** Step 5: the settings that the new firmware changed (perhaps none); true puts
            them back. */
        virtual bool putBack (const std::vector<Change>& changes) = 0;

        /** Step 6: whether the put-back settings are read once more. */
        virtual bool checksPutBack() const = 0;

        /** Step 6: the settings that did not take their values back (now: as read). */
        virtual void notTaken (const std::vector<Change>& stayed) = 0;

        /** After the update of an instrument that waited in its loader: the backup that
            the update which left it there saved, about to be compared and put back. */
        virtual void foundPendingBackup (const juce::File& file) { juce::ignoreUnused (file); }

        /** After the update of an instrument that waited in its loader: backups still
            pending for other instruments (or for this one under another port), which
            this update cannot put back; the front names them and how to restore them. */
        virtual void pendingElsewhere (const std::vector<PendingBackups::Entry>& entries) { juce::ignoreUnused (entries); }

        /** The settings of a backup were not put back (declined, not all read, not all
            taken): it stays pending, and the front names it and how to restore it. */
        virtual void backupStillPending (const juce::File& file) { juce::ignoreUnused (file); }
    };

    enum class Result
    {
        declined,           // step 1 said no: nothing sent
        settingsNotKept,    // step 2 failed and the front stopped: nothing sent
        updateFailed,       // step 3 did not complete
        notBack,            // step 4: the instrument did not come back
        nothingKept,        // back, but it was in its loader before, or the settings were not read
        settingsNotRead,    // step 5 or 6: a read did not answer or a quit request cut it short
        unchanged,          // the new firmware kept every setting
        notPutBack,         // changes, which the front did not want back
        putBack,            // changes, put back (and, where checked, taken)
        notTaken            // changes, put back, and some did not take
    };

    SettingsKeepingUpdate() = delete;

    /** Runs the six steps; runsFirmware says that the instrument runs its firmware
        now (there are settings to keep) rather than waiting in its loader. */
    static Result run (Front& front, bool runsFirmware, const juce::File& backupFolder);

    /** Reads the settings, in the order given, each through the port that output gives
        at that moment. False at a quit request, or at the first setting that does not
        answer (or finds no port), which is then named in notAnswered. */
    static bool read (const std::function<MidiOutputPort*()>& output, const std::vector<const SettingInfo*>& settings,
                      std::vector<unsigned char>& values, const SettingInfo*& notAnswered);
};
