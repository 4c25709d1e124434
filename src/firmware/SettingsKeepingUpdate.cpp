// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsKeepingUpdate.h"

#include "SettingsBackup.h"
#include "platform/QuitRequest.h"

namespace
{
// Runs the update as one straight sequence in which each step that fails or is refused returns its
// own Result. The front supplies the port, the decisions and the messages, while the reading,
// comparing and bookkeeping of backups happen here. Two variables in run() carry the state: before
// holds the values to restore, and backup the file they are in. They are filled before the update
// when the firmware runs, or from the pending list after it, and both are empty when there is
// nothing to restore.
bool readThrough (SettingsKeepingUpdate::Front& front, const std::vector<const SettingInfo*>& settings,
                  std::vector<unsigned char>& values)
{
    const SettingInfo* missing = nullptr;
    if (SettingsKeepingUpdate::read ([&front] { return front.output(); }, settings, values, missing))
        return true;
    // No setting is named when a quit request ended the read, so the front hears only of real
    // failures to answer.
    if (missing != nullptr)
        front.notAnswered (*missing);
    return false;
}

std::vector<const SettingInfo*> allSettings()
{
    std::vector<const SettingInfo*> all;
    for (auto& s : SettingTable::all())
        all.push_back (&s);
    return all;
}
} // namespace

bool SettingsKeepingUpdate::read (const std::function<MidiOutputPort*()>& output,
                                  const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values,
                                  const SettingInfo*& notAnswered)
{
    values.clear();
    notAnswered = nullptr;
    for (auto* s : settings)
    {
        // Checked before each setting, so a quit waits for one exchange at most, not for the whole
        // list.
        if (QuitRequest::isPending())
            return false;

        unsigned char value = 0;
        // Asked for anew each time, because the port can go or change between two settings.
        auto* port = output();
        if (port == nullptr || ! s->get (port, &value))
        {
            notAnswered = s;
            return false;
        }
        values.push_back (value);
    }
    return true;
}

SettingsKeepingUpdate::Result SettingsKeepingUpdate::run (Front& front, bool runsFirmware, const juce::File& backupFolder)
{
    if (! front.confirm())
        return Result::declined;

    const auto all = allSettings();
    // Taken before the update, since the port may have another name once the instrument is back.
    const auto instrumentBefore = front.instrument();

    // Step 2: kept before the restart, in a file that outlives this program, and marked
    // as this instrument's until its settings are back.
    std::vector<unsigned char> before;
    juce::File backup;
    if (runsFirmware)
    {
        if (! readThrough (front, all, before))
        {
            before.clear();
            if (! front.goOnWithoutSettings (true, {}))
                return Result::settingsNotKept;
        }
        else
        {
            juce::String error;
            backup = SettingsBackup::save (before, backupFolder, error);
            // A backup that could not be marked is treated like one not saved: no later update
            // would find it. Its file stays in the folder.
            if (backup != juce::File() && ! PendingBackups::add (backupFolder, instrumentBefore, backup, error))
                backup = juce::File();
            if (backup != juce::File())
                front.saved (backup);
            else
            {
                // An empty before is what later makes the run end with nothingKept.
                before.clear();
                if (! front.goOnWithoutSettings (false, error))
                    return Result::settingsNotKept;
            }
        }
    }

    if (! front.update())
        return Result::updateFailed;

    if (! front.waitForFirmware())
        return Result::notBack;

    // An instrument that waited in its loader: the update that left it there saved its
    // settings (by the name of its port then, or now).
    if (! runsFirmware)
    {
        // Both names are tried, as the backup may be listed under either; an empty or repeated one
        // is dropped.
        juce::StringArray names { instrumentBefore, front.instrument() };
        names.removeEmptyStrings();
        names.removeDuplicates (false);

        if (auto pending = PendingBackups::find (backupFolder, names))
        {
            if (SettingsBackup::load (pending->file, before))
            {
                backup = pending->file;
                front.foundPendingBackup (backup);
            }
            else
            {
                before.clear();
            }
        }

        std::vector<PendingBackups::Entry> elsewhere;
        // If the pending backup found above could not be loaded, backup is still empty, so that
        // entry is reported here with the others.
        for (auto& e : PendingBackups::all (backupFolder))
            if (e.file != backup)
                elsewhere.push_back (e);
        if (! elsewhere.empty())
            front.pendingElsewhere (elsewhere);
    }

    if (before.empty())
        return Result::nothingKept;

    const auto stillPending = [&]
    {
        if (backup != juce::File())
            front.backupStillPending (backup);
    };

    // Step 5: what the new firmware changed.
    std::vector<unsigned char> now;
    if (! readThrough (front, all, now))
    {
        stillPending();
        return Result::settingsNotRead;
    }

    std::vector<Change> changes;
    // now and before both follow the table's order, so equal indexes mean the same setting.
    for (size_t i = 0; i < all.size(); ++i)
        if (now[i] != before[i])
            changes.push_back ({ all[i], before[i], now[i] });

    // Called even with no changes, so that the front can say so; its answer then does not matter.
    const bool wanted = front.putBack (changes);
    if (changes.empty())
    {
        PendingBackups::done (backupFolder, backup);
        return Result::unchanged;
    }
    if (! wanted)
    {
        stillPending();
        return Result::notPutBack;
    }

    // The port is fetched for every write, and a setting is passed over while there is none.
    for (auto& c : changes)
        if (auto* output = front.output())
            c.setting->set (output, c.before);

    // Without a second read nothing proves that the values took, so the entry is left on the
    // pending list.
    if (! front.checksPutBack())
        return Result::putBack;

    // Step 6: read once more, the changed ones only.
    std::vector<const SettingInfo*> changed;
    // Same order as changes, so after[i] belongs to changes[i]: if only the third and sixth
    // settings changed, they are after[0] and after[1].
    for (auto& c : changes)
        changed.push_back (c.setting);
    std::vector<unsigned char> after;
    if (! readThrough (front, changed, after))
    {
        stillPending();
        return Result::settingsNotRead;
    }

    std::vector<Change> stayed;
    // Compared with the old value, not the new firmware's: with 3 before and 0 after the update,
    // reading 0 or 1 here both count as not taken.
    for (size_t i = 0; i < changes.size(); ++i)
        if (after[i] != changes[i].before)
            stayed.push_back ({ changes[i].setting, changes[i].before, after[i] });

    if (stayed.empty())
    {
        PendingBackups::done (backupFolder, backup);
        return Result::putBack;
    }
    front.notTaken (stayed);
    stillPending();
    return Result::notTaken;
}
