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
    // The port is only borrowed: the rig that owns it must outlive the front.
    explicit ScriptedFront (MidiOutputPort* port) : out (port) {}

    MidiOutputPort* output() override { return out; }
    bool confirm() override { steps.add ("confirm"); return confirms; }
    void notAnswered (const SettingInfo& s) override { steps.add (juce::String ("not answered: ") + s.name); }
    void saved (const juce::File& file) override { steps.add ("saved"); savedFile = file; }

    // With goesOnWithout left false, either step ends the run before "update", which is how the
    // case with the unwritable backup stops at "not saved".
    bool goOnWithoutSettings (bool readFailed, const juce::String&) override
    {
        steps.add (readFailed ? "not read" : "not saved");
        return goesOnWithout;
    }

    bool update() override
    {
        steps.add ("update");
        // The hook runs to its end before update returns, so the instrument already holds its new
        // values when the settings are read the second time.
        if (newFirmware)
            newFirmware();
        return true;
    }

    bool waitForFirmware() override { steps.add ("back"); return true; }

    // Writes each change as name, value before and value now, for example "legato 1->0". It is
    // also called when nothing changed, and the joined list is then empty, which leaves the bare
    // "put back? " that the unchanged case expects.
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

    MidiOutputPort* out;
    // A test that sets nothing gets the longest path: confirmed, values wanted back and then read
    // again to check them.
    bool confirms = true, goesOnWithout = false, wantsThemBack = true, checks = true;
    std::function<void()> newFirmware;
    juce::StringArray steps;
    // Stays a default File, whose size reads as 0, unless saved() is called.
    juce::File savedFile;
};
} // namespace

TEST (SettingsKeepingUpdate, StepsInTheirOrderAndWhatEachLeadsTo)
{
    struct Case
    {
        const char* name;
        bool runsFirmware, confirms, wantsThemBack, checks, backupFolderIsAFile;
        std::function<void (SimulatedZelphoran&)> newFirmware;
        Result result;
        juce::StringArray steps;
        // Both settings start at 1, so 1 here means kept or put back, and 0 means the reset was
        // left standing.
        unsigned char legatoAfter, arpHoldAfter;
    };

    auto resetsTwo = [] (SimulatedZelphoran& sim)
    {
        sim.setSetting (SimulatedZelphoran::legato, 0);
        sim.setSetting (SimulatedZelphoran::arpHold, 0);
    };
    auto keepsAll = [] (SimulatedZelphoran&) {};
    // A setting's get command is its set command plus one, so this silences only the reading of
    // legato. It takes effect during the update, which is why the first reading still succeeds and
    // "saved" comes before "not answered".
    auto answersNoLegato = [] (SimulatedZelphoran& sim) { sim.ignoreRequest (SettingCommand::legato + 1); };

    // The hook runs only if the run gets as far as "update". The declined case therefore ends with
    // 1 and 1 although it names resetsTwo, while the loader case ends with 0 and 0 because nothing
    // was read that could be put back.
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
        { "two changed, not wanted back", true, true, false, true, false, resetsTwo, Result::notPutBack,
          { "confirm", "saved", "update", "back", "put back? arp-hold 1->0, legato 1->0" }, 0, 0 },
        { "no answer after the update", true, true, true, true, false, answersNoLegato, Result::settingsNotRead,
          { "confirm", "saved", "update", "back", "not answered: legato" }, 1, 1 },
        { "the backup cannot be written: stopped", true, true, true, true, true, resetsTwo, Result::settingsNotKept,
          { "confirm", "not saved" }, 1, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstrumentRig<SimulatedZelphoran, ProtocolAnswerForwarder> rig;
        auto& sim = rig.instrument;
        sim.setActiveSensingPeriodMs (0);
        sim.setSetting (SimulatedZelphoran::legato, 1);
        sim.setSetting (SimulatedZelphoran::arpHold, 1);

        // Only a path is reserved here; nothing exists at it yet.
        const juce::TemporaryFile folder;
        if (c.backupFolderIsAFile)
        {
            // A plain file now occupies the path, so no folder can be made there and saving must
            // fail.
            ASSERT_TRUE (folder.getFile().create().wasOk());
        }

        ScriptedFront front (rig.output.get());
        front.confirms = c.confirms;
        front.wantsThemBack = c.wantsThemBack;
        front.checks = c.checks;
        front.newFirmware = [&] { c.newFirmware (sim); };

        EXPECT_EQ (SettingsKeepingUpdate::run (front, c.runsFirmware, folder.getFile()), c.result);
        EXPECT_EQ (front.steps.joinIntoString (" | "), c.steps.joinIntoString (" | "));
        // In the unchecked case nothing has read the values back, so the last set frames may still
        // be on their way when run returns. Reading the settings before they are taken could show
        // the old 0.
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
        // Installed after the two resets, so it acts on what is written later: the 1 put back into
        // legato becomes 0 again, while arp-hold keeps its 1.
        sim.onSettingChanged = [&sim] (Setting s, unsigned char)
        {
            if (s == SimulatedZelphoran::legato)
                sim.setSetting (SimulatedZelphoran::legato, 0);
        };
    };

    const juce::TemporaryFile folder;
    // The front's checks flag is true by default, so the values are read again after being put
    // back. That second reading finds legato still at 0 and turns the result from putBack into
    // notTaken.
    EXPECT_EQ (SettingsKeepingUpdate::run (front, true, folder.getFile()), Result::notTaken);
    EXPECT_EQ (front.steps.joinIntoString (" | "),
               "confirm | saved | update | back | put back? arp-hold 1->0, legato 1->0 | stayed: legato");
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::arpHold), 1);
    sim.onSettingChanged = nullptr;
}
