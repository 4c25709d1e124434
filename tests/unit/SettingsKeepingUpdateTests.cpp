// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentRig.h"
#include "ProtocolAnswerForwarder.h"
#include "firmware/SettingsKeepingUpdate.h"
#include "sim/SimulatedZelphoran.h"

#include <gtest/gtest.h>

#include <functional>

using Setting = SimulatedZelphoran::Setting;
using Result = SettingsKeepingUpdate::Result;

namespace
{
/** A front that says yes or no as told and writes down every step it is asked for;
    its "update" is whatever the case does to the instrument. */
struct ScriptedFront final : SettingsKeepingUpdate::Front
{
    // The port is borrowed: the tests pass rig.output.get(), so the rig has to outlive the front.
    explicit ScriptedFront (MidiOutputPort* port) : out (port) {}

    MidiOutputPort* output() override { return out; }
    juce::String instrument() override { return name; }
    bool confirm() override { steps.add ("confirm"); return confirms; }
    void notAnswered (const SettingInfo& s) override { steps.add (juce::String ("not answered: ") + s.name); }
    void saved (const juce::File& file) override { steps.add ("saved"); savedFile = file; }

    // Asked when the settings could not be read or not be saved; the flag tells which. With
    // goesOnWithout at its default false the run stops before the update, as when the backup
    // cannot be written.
    bool goOnWithoutSettings (bool readFailed, const juce::String&) override
    {
        steps.add (readFailed ? "not read" : "not saved");
        return goesOnWithout;
    }

    // The step is written down first, and newFirmware runs whatever updates says. It may be empty:
    // the run that is cut short sets none, and calling an empty std::function would throw.
    bool update() override
    {
        steps.add ("update");
        if (newFirmware)
            newFirmware();
        return updates;
    }

    bool waitForFirmware() override { steps.add ("back"); return true; }

    // One step, with the changes in the order they come: "put back? arp-hold 1->0, legato 1->0"
    // says that both were 1 before the update and are 0 now. An empty list still leaves "put back?
    // " with its trailing space, which the case where nothing changed expects.
    bool putBack (const std::vector<SettingsKeepingUpdate::Change>& changes) override
    {
        juce::StringArray names;
        for (auto& c : changes)
            names.add (juce::String (c.setting->name) + " " + juce::String (c.before) + "->" + juce::String (c.now));
        steps.add ("put back? " + names.joinIntoString (", "));
        return wantsThemBack;
    }

    bool checksPutBack() const override { return checks; }

    void notTaken (const std::vector<SettingsKeepingUpdate::Change>& stayed) override
    {
        for (auto& c : stayed)
            steps.add (juce::String ("stayed: ") + c.setting->name);
    }

    void foundPendingBackup (const juce::File& file) override { steps.add ("pending: " + file.getFileName()); }
    void pendingElsewhere (const std::vector<PendingBackups::Entry>& entries) override
    {
        for (auto& e : entries)
            steps.add ("elsewhere: " + e.instrument);
    }
    void backupStillPending (const juce::File& file) override { steps.add ("still pending: " + file.getFileName()); }

    MidiOutputPort* out;
    juce::String name = "Zelphoran MIDI 1";
    bool confirms = true, goesOnWithout = false, wantsThemBack = true, checks = true, updates = true;
    std::function<void()> newFirmware;
    juce::StringArray steps;
    // Stays a default File until saved() is called; its size is then 0, which the size check of
    // the first test counts on.
    juce::File savedFile;
};
} // namespace

TEST (SettingsKeepingUpdate, StepsInTheirOrderAndWhatEachLeadsTo)
{
    // runsFirmware goes to run as it is; false stands for an instrument in its loader, whose
    // settings are not read beforehand. The two values at the end are the instrument's own, both
    // having started at 1.
    struct Case
    {
        const char* name;
        bool runsFirmware, confirms, wantsThemBack, checks, backupFolderIsAFile;
        std::function<void (SimulatedZelphoran&)> newFirmware;
        Result result;
        juce::StringArray steps;
        unsigned char legatoAfter, arpHoldAfter;
    };

    auto resetsTwo = [] (SimulatedZelphoran& sim)
    {
        sim.setSetting (SimulatedZelphoran::legato, 0);
        sim.setSetting (SimulatedZelphoran::arpHold, 0);
    };
    auto keepsAll = [] (SimulatedZelphoran&) {};
    // The command that reads a setting is the one that sets it plus 1, so this silences the
    // reading of legato. It takes effect during the update, after the first reading was answered,
    // and resets nothing: both settings are still 1.
    auto answersNoLegato = [] (SimulatedZelphoran& sim) { sim.ignoreRequest (SettingCommand::legato + 1); };

    // The changes are expected with arp-hold before legato although resetsTwo resets legato first:
    // their order does not come from the resets. BACKUP stands for a file name known only after
    // the run.
    const Case cases[] = {
        { "declined: nothing read, nothing sent", true, false, true, true, false, resetsTwo, Result::declined,
          { "confirm" }, 1, 1 },
        { "in its loader: nothing to keep", false, true, true, true, false, resetsTwo, Result::nothingKept,
          { "confirm", "update", "back" }, 0, 0 },
        { "the new firmware kept them", true, true, true, true, false, keepsAll, Result::unchanged,
          { "confirm", "saved", "update", "back", "put back? " }, 1, 1 },
        { "two changed, put back and read again", true, true, true, true, false, resetsTwo, Result::putBack,
          { "confirm", "saved", "update", "back", "put back? arp-hold 1->0, legato 1->0" }, 1, 1 },
        { "two changed, put back unchecked", true, true, true, false, false, resetsTwo, Result::putBack,
          { "confirm", "saved", "update", "back", "put back? arp-hold 1->0, legato 1->0" }, 1, 1 },
        { "two changed, not wanted back: the backup stays pending", true, true, false, true, false, resetsTwo,
          Result::notPutBack,
          { "confirm", "saved", "update", "back", "put back? arp-hold 1->0, legato 1->0", "still pending: BACKUP" }, 0, 0 },
        { "no answer after the update: the backup stays pending", true, true, true, true, false, answersNoLegato,
          Result::settingsNotRead, { "confirm", "saved", "update", "back", "not answered: legato", "still pending: BACKUP" },
          1, 1 },
        { "the backup cannot be written: stopped", true, true, true, true, true, resetsTwo, Result::settingsNotKept,
          { "confirm", "not saved" }, 1, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstrumentRig<SimulatedZelphoran, ProtocolAnswerForwarder> rig;
        auto& sim = rig.instrument;
        sim.setActiveSensingPeriodMs (0);
        // Both start at 1 so that a reset to 0 shows as a change.
        sim.setSetting (SimulatedZelphoran::legato, 1);
        sim.setSetting (SimulatedZelphoran::arpHold, 1);

        // Just a path at first: nothing exists there, and the run makes the folder when it saves
        // its backup.
        const juce::TemporaryFile folder;
        if (c.backupFolderIsAFile)
        {
            ASSERT_TRUE (folder.getFile().create().wasOk());
        }

        ScriptedFront front (rig.output.get());
        front.confirms = c.confirms;
        front.wantsThemBack = c.wantsThemBack;
        front.checks = c.checks;
        front.newFirmware = [&] { c.newFirmware (sim); };

        EXPECT_EQ (SettingsKeepingUpdate::run (front, c.runsFirmware, folder.getFile()), c.result);
        EXPECT_EQ (front.steps.joinIntoString (" | "),
                   c.steps.joinIntoString (" | ").replace ("BACKUP", front.savedFile.getFileName()));
        // Frames that put settings back may still be on their way when run returns, above all when
        // nothing was read back, so the values are looked at after the instrument has taken them.
        EXPECT_TRUE (sim.waitUntilMessagesTaken (2000));
        EXPECT_EQ (sim.getSetting (SimulatedZelphoran::legato), c.legatoAfter);
        EXPECT_EQ (sim.getSetting (SimulatedZelphoran::arpHold), c.arpHoldAfter);

        // The nine saved as nine set frames of 11 bytes, whenever the steps say so.
        EXPECT_EQ (front.savedFile.getSize(), c.steps.contains ("saved") ? 99 : 0);
    }
}

TEST (SettingsKeepingUpdate, ASettingThatDoesNotTakeItsValueBackIsNamed)
{
    InstrumentRig<SimulatedZelphoran, ProtocolAnswerForwarder> rig;
    auto& sim = rig.instrument;
    sim.setActiveSensingPeriodMs (0);
    sim.setSetting (SimulatedZelphoran::legato, 1);
    sim.setSetting (SimulatedZelphoran::arpHold, 1);

    // The new firmware resets both, and will not take legato back.
    ScriptedFront front (rig.output.get());
    front.newFirmware = [&]
    {
        sim.setSetting (SimulatedZelphoran::legato, 0);
        sim.setSetting (SimulatedZelphoran::arpHold, 0);
        // Put in place after the two resets, to act on what the run writes back: legato goes to 1
        // and at once to 0 again. The instrument calls its callbacks with its lock let go, so
        // setSetting can be called in here.
        sim.onSettingChanged = [&sim] (Setting s, unsigned char)
        {
            if (s == SimulatedZelphoran::legato)
                sim.setSetting (SimulatedZelphoran::legato, 0);
        };
    };

    const juce::TemporaryFile folder;
    // One setting that stays behind is enough for notTaken, though arp-hold did take its 1. checks
    // is true by default, and the reading back is what shows that legato is 0.
    EXPECT_EQ (SettingsKeepingUpdate::run (front, true, folder.getFile()), Result::notTaken);
    EXPECT_EQ (front.steps.joinIntoString (" | "),
               "confirm | saved | update | back | put back? arp-hold 1->0, legato 1->0 | stayed: legato | still pending: "
                   + front.savedFile.getFileName());
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::arpHold), 1);
    sim.onSettingChanged = nullptr;
}

TEST (SettingsKeepingUpdate, AnUpdateCutShortLeavesItsBackupPendingForTheUpdateThatFinishesIt)
{
    // The first run saves the settings and is cut short (the instrument waits in its
    // loader); the second finishes from the loader, and what it does with the backup.
    struct Case
    {
        const char* name;
        juce::String secondInstrument;
        bool wantsThemBack;
        Result result;
        juce::StringArray steps;   // of the second run, the backup's name written as BACKUP
        unsigned char legatoAfter;
        bool pendingAfter;
    };
    // The 1 in 1->0 comes out of the first run's backup, since the second run reads nothing before
    // its update. In the last case wantsThemBack is true and yet putBack is not asked: a backup of
    // another instrument is reported, not offered.
    const Case cases[] = {
        { "the same instrument: put back, read back, done with", "Zelphoran MIDI 1", true, Result::putBack,
          { "confirm", "update", "back", "pending: BACKUP", "put back? arp-hold 1->0, legato 1->0" }, 1, false },
        { "the same instrument, declined: it stays pending", "Zelphoran MIDI 1", false, Result::notPutBack,
          { "confirm", "update", "back", "pending: BACKUP", "put back? arp-hold 1->0, legato 1->0",
            "still pending: BACKUP" }, 0, true },
        { "another instrument: named, left alone", "Zelphoran MIDI 2", true, Result::nothingKept,
          { "confirm", "update", "back", "elsewhere: Zelphoran MIDI 1" }, 0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstrumentRig<SimulatedZelphoran, ProtocolAnswerForwarder> rig;
        auto& sim = rig.instrument;
        sim.setActiveSensingPeriodMs (0);
        sim.setSetting (SimulatedZelphoran::legato, 1);
        sim.setSetting (SimulatedZelphoran::arpHold, 1);
        const juce::TemporaryFile folder;

        ScriptedFront first (rig.output.get());
        // No newFirmware is set either, so the settings are still 1 when this run ends with
        // updateFailed.
        first.updates = false;   // cut short
        EXPECT_EQ (SettingsKeepingUpdate::run (first, true, folder.getFile()), Result::updateFailed);
        ASSERT_TRUE (first.savedFile.existsAsFile());
        const auto pending = PendingBackups::all (folder.getFile());
        ASSERT_EQ (pending.size(), 1u);
        EXPECT_EQ (pending[0].instrument, "Zelphoran MIDI 1");
        EXPECT_EQ (pending[0].file, first.savedFile);

        // The firmware that the second run installs comes with its own settings.
        ScriptedFront second (rig.output.get());
        second.name = c.secondInstrument;
        second.wantsThemBack = c.wantsThemBack;
        second.newFirmware = [&]
        {
            sim.setSetting (SimulatedZelphoran::legato, 0);
            sim.setSetting (SimulatedZelphoran::arpHold, 0);
        };
        // With false the run saves no backup of its own and second.savedFile stays a default File,
        // so the name expected in the steps comes from the first run's file.
        EXPECT_EQ (SettingsKeepingUpdate::run (second, false, folder.getFile()), c.result);
        EXPECT_EQ (second.steps.joinIntoString (" | "),
                   c.steps.joinIntoString (" | ").replace ("BACKUP", first.savedFile.getFileName()));
        EXPECT_TRUE (sim.waitUntilMessagesTaken (2000));
        EXPECT_EQ (sim.getSetting (SimulatedZelphoran::legato), c.legatoAfter);
        // The entry goes away after a put-back that was read back; declined, or belonging to
        // another instrument, it is still there for a later run.
        EXPECT_EQ (PendingBackups::all (folder.getFile()).size(), c.pendingAfter ? 1u : 0u);
        // TemporaryFile removes a plain file or an empty folder by itself, but not a folder with
        // files in it.
        folder.getFile().deleteRecursively();
    }
}

TEST (PendingBackups, OnePerInstrumentTheNewestTakingTheOldersPlace)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory().wasOk());
    auto backup = [&] (const char* name)
    {
        auto f = folder.getFile().getChildFile (name);
        f.replaceWithText ("x");
        return f;
    };
    const auto a1 = backup ("a1.syx"), a2 = backup ("a2.syx"), b1 = backup ("b1.syx");
    juce::String error;
    ASSERT_TRUE (PendingBackups::add (folder.getFile(), "Zelphoran MIDI 1", a1, error)) << error;
    ASSERT_TRUE (PendingBackups::add (folder.getFile(), "Zelphoran MIDI 2", b1, error)) << error;
    // The same instrument as a1: this replaces that entry where it stands, so the list has two
    // entries, a2 first and b1 second. The file a1.syx stays on disk, which the last part of the
    // test uses.
    ASSERT_TRUE (PendingBackups::add (folder.getFile(), "Zelphoran MIDI 1", a2, error)) << error;

    const auto all = PendingBackups::all (folder.getFile());
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (all[0].file, a2);
    EXPECT_EQ (all[1].file, b1);
    EXPECT_EQ (PendingBackups::find (folder.getFile(), { "Zelphoran MIDI 2" })->file, b1);
    EXPECT_FALSE (PendingBackups::find (folder.getFile(), { "Zelphoran MIDI 3" }).has_value());

    // A backup that went is no longer pending; one done with neither.
    b1.deleteFile();
    // No call to done was needed: an entry whose file is gone is left out when the list is read.
    EXPECT_EQ (PendingBackups::all (folder.getFile()).size(), 1u);
    PendingBackups::done (folder.getFile(), a2);
    EXPECT_TRUE (PendingBackups::all (folder.getFile()).empty());

    // The list names files of its folder only.
    folder.getFile().getChildFile ("pending.json")
        .replaceWithText (R"([{"instrument": "Zelphoran MIDI 1", "file": "../../etc/passwd"}, {"instrument": "x", "file": "a1.syx"}])");
    // Two entries were written and one comes back: the path that climbs out of the folder is
    // dropped, and a1.syx is kept because it still exists there. A dropped entry does not spoil
    // the one after it.
    const auto read = PendingBackups::all (folder.getFile());
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0].file, a1);
    folder.getFile().deleteRecursively();
}
