// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files, undo and redo, and the choice between two instruments, in the editor.

#include "AppFixture.h"

#include "ScopedEnvironment.h"
#include "protocol/SettingsFile.h"
#include "ui/PanelButton.h"

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes bytesOf (const juce::MemoryBlock& block)
{
    auto* data = static_cast<const unsigned char*> (block.getData());
    return Bytes (data, data + block.getSize());
}

/** A settings file's bytes with the request counters (byte 6 of each frame) left out. */
Bytes withoutCounters (Bytes bytes)
{
    for (size_t i = 6; i < bytes.size(); i += 11)
        bytes[i] = 0;
    return bytes;
}

/** The nine values in the settings table's order, as the instrument holds them. */
std::vector<unsigned char> valuesOf (const SimulatedZelphoran& sim)
{
    std::vector<unsigned char> values;
    for (auto& s : SettingTable::all())
        values.push_back (sim.getSetting ((SimulatedZelphoran::Setting) s.setCommand));
    return values;
}
/** The lever or knob of the panel that stands for the setting: the one titled with its label. */
PanelButton* controlOf (juce::Component& parent, const SettingInfo& setting)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<PanelButton*> (child))
            if (button->getTitle() == setting.label)
                return button;
        if (auto* deeper = controlOf (*child, setting))
            return deeper;
    }
    return nullptr;
}

/** The setting's word for the position its control shows: the positions are named by
    the words, capitalised or after "Channel" ("Medium", "All", "Channel 7"). */
juce::String shownWord (juce::Component& window, const SettingInfo& setting)
{
    auto* control = controlOf (window, setting);
    if (control == nullptr)
        return "(no control)";
    return control->getPositionName (control->getShownPosition()).fromLastOccurrenceOf (" ", false, false).toLowerCase();
}
} // namespace

class SettingsEditing : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        environment.set ("XDG_STATE_HOME", folder.getFullPathName().toRawUTF8());
    }

    juce::File writeFile (const juce::String& name, const Bytes& bytes)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());   // no bytes: no file
        file.create();
        return file;
    }

    juce::TemporaryFile temporaryFolder;
    juce::File folder { temporaryFolder.getFile() };
    ScopedEnvironment environment;

    struct FolderMaker
    {
        explicit FolderMaker (const juce::File& f) { f.createDirectory(); }
    } folderMaker { folder };
};

TEST_F (SettingsEditing, SaveWritesTheNineSettingsAsTheToolsBackupDoes)
{
    auto& sim = plugInstrument();
    sim.setSetting (SimulatedZelphoran::channelIn, 16);
    sim.setSetting (SimulatedZelphoran::velocityCurve, 2);
    start();
    ASSERT_TRUE (app->mConnected);
    desktop.fileToSave = folder.getChildFile ("desk");

    app->actionListenerCallback ("SAVE ");

    const auto saved = folder.getChildFile ("desk.syx");   // the ending is added
    juce::MemoryBlock data;
    ASSERT_TRUE (saved.loadFileAsData (data));
    EXPECT_EQ (withoutCounters (bytesOf (data)), withoutCounters (bytesOf (SettingsFile::make (valuesOf (sim)))));
    EXPECT_EQ (desktop.saveChoosers, juce::StringArray ("Save settings"));
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (SettingsEditing, AFileOfAnotherKindIsRefusedInOneSentenceAndNothingIsSent)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        { "text", { 'h', 'e', 'l', 'l', 'o' } },
        { "another maker's SysEx", { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 } },
        { "a setting out of range", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x09, 0x07, 0xf7 } },
        { "a truncated frame", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x0f } },
        { "an empty file", {} },
    };

    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->mConnected);
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    const auto received = sim.getReceived().size();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        desktop.boxes.clear();
        desktop.fileToChoose = writeFile ("other.syx", c.bytes);

        app->actionListenerCallback ("LOAD ");

        ASSERT_EQ (desktop.titles(), juce::StringArray ("Settings file"));
        EXPECT_EQ (desktop.boxes[0].message, "other.syx is not a settings file of the Zelphoran: nothing was sent.");
        EXPECT_EQ (sim.getReceived().size(), received);
    }
}

TEST_F (SettingsEditing, LoadSendsReadsBackAndUndoRedoWalkAcrossIt)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->mConnected);
    const auto before = valuesOf (sim);

    // A click: LFO retrigger 0 -> 1.
    app->actionListenerCallback ("LFO  1");
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::lfoRetrig) == 1; }));
    auto afterClick = before;
    afterClick[3] = 1;

    // A file: receive channel 7, arpeggiator hold on, LFO retrigger off.
    std::vector<unsigned char> fileValues = afterClick;
    fileValues[0] = 6;
    fileValues[4] = 1;
    fileValues[3] = 0;
    desktop.fileToChoose = writeFile ("mine.syx", bytesOf (SettingsFile::make (fileValues)));
    const auto requestsBefore = getRequests().size();

    app->actionListenerCallback ("LOAD ");

    EXPECT_EQ (valuesOf (sim), fileValues);
    EXPECT_EQ (getRequests().size(), requestsBefore + 9);   // read back
    EXPECT_TRUE (desktop.boxes.empty());                    // nothing differs
    auto* lfo = UiTest::onlyButton (*UiTest::find<GUILFO> (window()));
    EXPECT_TRUE (shows (lfo, GUILFO::toggleSwith3_low_png, GUILFO::toggleSwith3_low_pngSize));
    EXPECT_TRUE (desktop.startFolders[0].isDirectory());

    // The load is one step, the click another.
    const struct
    {
        const char* message;
        std::vector<unsigned char> expected;
    } steps[] = {
        { "UNDO ", afterClick }, { "UNDO ", before }, { "UNDO ", before },
        { "REDO ", afterClick }, { "REDO ", fileValues }, { "REDO ", fileValues },
    };
    for (auto& step : steps)
    {
        SCOPED_TRACE (step.message);
        app->actionListenerCallback (step.message);
        ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
        EXPECT_EQ (valuesOf (sim), step.expected);
    }
    app->actionListenerCallback ("UNDO ");
    app->actionListenerCallback ("UNDO ");
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    EXPECT_TRUE (shows (lfo, GUILFO::toggleSwith3_low_png, GUILFO::toggleSwith3_low_pngSize));

    // Read again (CONNECT): the history is gone.
    app->actionListenerCallback ("COMI ");
    ASSERT_TRUE (app->mConnected);
    app->actionListenerCallback ("REDO ");
    app->actionListenerCallback ("UNDO ");
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    EXPECT_EQ (valuesOf (sim), before);
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (SettingsEditing, EveryRowOfTheSettingTableReachesThePanelTheHistoryAndTheFileAndBack)
{
    // The instrument starts on each setting's last value, which no control shows before
    // the settings are read.
    auto& sim = plugInstrument();
    const auto& all = SettingTable::all();
    for (auto& s : all)
        sim.setSetting ((SimulatedZelphoran::Setting) s.setCommand, (unsigned char) (s.words().size() - 1));
    const auto before = valuesOf (sim);
    start();
    ASSERT_TRUE (app->mConnected);

    // The instrument holds the value and the setting's control shows it.
    const auto holdsAndShows = [&] (const SettingInfo& s, unsigned char value)
    {
        EXPECT_TRUE (sim.waitUntilMessagesTaken (10000));
        EXPECT_EQ (sim.getSetting ((SimulatedZelphoran::Setting) s.setCommand), value);
        EXPECT_EQ (shownWord (window(), s), s.wordFor (value));
    };

    // Each row: read into the panel at the start, then changed as a click changes it,
    // undone and redone.
    std::vector<unsigned char> changed;
    for (size_t i = 0; i < all.size(); ++i)
    {
        auto& s = all[i];
        SCOPED_TRACE (s.name);
        holdsAndShows (s, before[i]);
        changed.push_back ((unsigned char) ((before[i] + 1) % s.words().size()));

        app->actionListenerCallback (s.actionCode + juce::String (changed[i]));
        holdsAndShows (s, changed[i]);
        app->actionListenerCallback ("UNDO ");
        holdsAndShows (s, before[i]);
        app->actionListenerCallback ("REDO ");
        holdsAndShows (s, changed[i]);
    }

    // Saved, every change undone, and loaded: the file brings every row's value back.
    desktop.fileToSave = folder.getChildFile ("every.syx");
    app->actionListenerCallback ("SAVE ");
    for (size_t i = 0; i < all.size(); ++i)
        app->actionListenerCallback ("UNDO ");
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    ASSERT_EQ (valuesOf (sim), before);

    desktop.fileToChoose = folder.getChildFile ("every.syx");
    app->actionListenerCallback ("LOAD ");
    for (size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i].name);
        holdsAndShows (all[i], changed[i]);
    }
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (SettingsEditing, TheChoosersOpenWhereTheLastFileWasEvenInTheNextRun)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->mConnected);
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    desktop.fileToSave = elsewhere.getChildFile ("a.syx");

    app->actionListenerCallback ("SAVE ");
    desktop.fileToChoose = juce::File();
    app->actionListenerCallback ("LOAD ");

    ASSERT_EQ (desktop.startFolders.size(), 1);
    EXPECT_EQ (desktop.startFolders[0], elsewhere);

    // The next run of the editor.
    app->shutdown();
    app.reset();
    start();
    desktop.fileToSave = juce::File();
    app->actionListenerCallback ("SAVE ");
    ASSERT_EQ (desktop.suggestedFiles.size(), 2);
    EXPECT_EQ (desktop.suggestedFiles[1].getParentDirectory(), elsewhere);
    EXPECT_TRUE (desktop.suggestedFiles[1].hasFileExtension ("syx"));
    juce::ignoreUnused (sim);
}

TEST_F (SettingsEditing, WithTwoInstrumentsTheEditorAsksRemembersThePortAndConnectAsksAgain)
{
    auto& first = plugInstrument();
    SimulatedZelphoran second (service, "Zelphoran MIDI 2");
    second.setFirmwareVersion (1, 1, 0, 0);
    second.setSetting (SimulatedZelphoran::channelIn, 11);
    desktop.listAnswer = 1;

    start();

    ASSERT_TRUE (app->mConnected);
    ASSERT_EQ (desktop.lists.size(), 1u);
    EXPECT_EQ (desktop.lists[0], juce::StringArray ({ "Zelphoran MIDI 1 (firmware 1.0.2.1)",
                                                     "Zelphoran MIDI 2 (firmware 1.1.0.0)" }));
    EXPECT_EQ (firmwareText(), "1.1.0.0");
    EXPECT_EQ (app->mMidiOut->getName(), "Zelphoran MIDI 2");
    EXPECT_TRUE (getRequests().empty());   // the first was not read

    // The next start takes the remembered port without asking.
    app->shutdown();
    app.reset();
    start();
    ASSERT_TRUE (app->mConnected);
    EXPECT_EQ (desktop.lists.size(), 1u);
    EXPECT_EQ (app->mMidiOut->getName(), "Zelphoran MIDI 2");

    // CONNECT offers the choice again.
    desktop.listAnswer = 0;
    app->actionListenerCallback ("COMI ");
    ASSERT_TRUE (app->mConnected);
    EXPECT_EQ (desktop.lists.size(), 2u);
    EXPECT_EQ (app->mMidiOut->getName(), "Zelphoran MIDI 1");
    EXPECT_EQ (firmwareText(), "1.0.2.1");
    EXPECT_FALSE (getRequests().empty());
    juce::ignoreUnused (first);

    app->shutdown();
    app.reset();
}
