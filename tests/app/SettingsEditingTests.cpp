// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files, undo and redo, the choice between two instruments, and the settings
// read again, in the editor.

#include "AppFixture.h"

#include "FirmwareTestSupport.h"
#include "ScopedEnvironment.h"
#include "protocol/SettingsFile.h"
#include "ui/GUIEditorWindow.h"
#include "ui/MidiMonitorWindow.h"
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
    // Byte 6 of frame k lies at 6 + 11 * k, so 6, 17, 28 and so on. This holds only while every
    // frame in the file is 11 bytes long. The byte is zeroed rather than removed, so a difference
    // in length between two files still shows when they are compared.
    for (size_t i = 6; i < bytes.size(); i += 11)
        bytes[i] = 0;
    return bytes;
}

/** The nine values in the settings table's order, as the instrument holds them. */
std::vector<unsigned char> valuesOf (const SimulatedZelphoran& sim)
{
    // Index i here is row i of SettingTable::all(), and the tests below count on that order when
    // they write to a value by its index: 0 is the receive channel, 3 the LFO retrigger, 4 the
    // arpeggiator hold. The cast works because a row's set command has the same number as the
    // simulator's Setting.
    std::vector<unsigned char> values;
    for (auto& s : SettingTable::all())
        values.push_back (sim.getSetting ((SimulatedZelphoran::Setting) s.setCommand));
    return values;
}
/** The lever or knob of the panel that stands for the setting: the one titled with its label. */
PanelButton* controlOf (juce::Component& parent, const SettingInfo& setting)
{
    // Searches depth first: a child is tested before its own children, and the first match ends
    // the search. The match is on the exact title, so a control whose title differs from the
    // setting's label is not found, and the caller gets nullptr.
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
    // Keeps what follows the last space, in lower case: "Channel 7" gives "7". A name without a
    // space is kept whole, so "Medium" gives "medium". The result can then be compared with the
    // words of the setting table.
    return control->getPositionName (control->getShownPosition()).fromLastOccurrenceOf (" ", false, false).toLowerCase();
}
} // namespace

// Gives each test a folder of its own, used both for the settings files and as the place where the
// program keeps its state. A test may end the app and start it again, and the second run still
// finds the same folder.
class SettingsEditing : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Must come before the test calls start(), so that the program's remembered state goes to
        // the test's folder and not to that of the user who runs the tests.
        environment.set ("XDG_STATE_HOME", folder.getFullPathName().toRawUTF8());
    }

    juce::File writeFile (const juce::String& name, const Bytes& bytes)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());   // no bytes: no file
        // Leaves a file that was just written as it is. After a call without bytes it makes the
        // empty file, so that the case of an empty settings file has a real file to open.
        file.create();
        return file;
    }

    juce::TemporaryFile temporaryFolder;
    // Members are initialised in the order they are declared: this one needs temporaryFolder
    // before it, and folderMaker needs this one. The temporary file serves only to supply an
    // unused path, which then becomes a directory.
    juce::File folder { temporaryFolder.getFile() };
    ScopedEnvironment environment;

    // Makes the directory while the fixture is being constructed, so it is there before SetUp()
    // and before any writeFile(), which puts its files into it.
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
    ASSERT_TRUE (app->isConnected());
    desktop.fileToSave = folder.getChildFile ("desk");

    app->actionListenerCallback ("SAVE ");

    const auto saved = folder.getChildFile ("desk.syx");   // the ending is added
    juce::MemoryBlock data;
    ASSERT_TRUE (saved.loadFileAsData (data));
    // The expected bytes are built from the values the simulator holds, so the file is checked
    // against the instrument and not against what the panel shows. The counters are zeroed on both
    // sides because they are no part of the settings.
    EXPECT_EQ (withoutCounters (bytesOf (data)), withoutCounters (bytesOf (SettingsFile::make (valuesOf (sim)))));
    EXPECT_EQ (desktop.saveChoosers, juce::StringArray ("Save settings"));
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (SettingsEditing, AFileOfAnotherKindIsRefusedNamingItsFirstFaultAsTheToolDoesAndNothingIsSent)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* fault; // as the tool's restore names it
    };
    const Bytes good{0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x0f, 0x01, 0xf7};
    // Puts the faulty frame behind four good ones of 11 bytes each, so it begins at byte 4 * 11 =
    // 44 and is frame 5. That shows the check goes on past the first frame and counts both numbers
    // correctly.
    const auto afterFour = [&] (Bytes fifth)
    {
        Bytes all;
        for (int i = 0; i < 4; ++i)
            all.insert (all.end(), good.begin(), good.end());
        all.insert (all.end(), fifth.begin(), fifth.end());
        return all;
    };
    // Frames are counted from 1 and bytes from 0 in the expected texts. In a frame, byte 8 names
    // the setting and byte 9 gives its value: the out-of-range case differs from the good frame
    // only there, with 0x09 and 0x07, and is reported as audio-gate with the value 7.
    const Case cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "frame 1 (byte 0): does not start with F0"},
        {"another maker's SysEx",
         {0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7},
         "frame 1 (byte 0): is not the Zelphoran's (another maker's bytes)"},
        {"a setting out of range",
         {0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x09, 0x07, 0xf7},
         "frame 1 (byte 0): gives audio-gate the value 7, which it does not take"},
        {"a truncated frame",
         {0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x0f},
         "frame 1 (byte 0): is truncated: no F7 before the next frame or the end of the file"},
        {"a fifth frame truncated", afterFour ({0xf0, 0x00, 0x20, 0x6b}),
         "frame 5 (byte 44): is truncated: no F7 before the next frame or the end of the file"},
        {"an empty file", {}, "the file holds no frame"},
    };

    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    // The start-up's own messages must have been taken before they are counted. One that arrived
    // later would raise the count and look like something the refused file had sent.
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    const auto received = sim.getReceived().size();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The titles are compared as a whole list, so the box of the case before must not be left
        // in it.
        desktop.boxes.clear();
        desktop.fileToChoose = writeFile ("other.syx", c.bytes);

        app->actionListenerCallback ("LOAD ");

        ASSERT_EQ (desktop.titles(), juce::StringArray ("Settings file"));
        EXPECT_EQ (desktop.boxes[0].message,
                   "other.syx is not a settings file of the Zelphoran: nothing was sent.\n\n"
                   "other.syx: " +
                       juce::String (c.fault) + ".");
        EXPECT_EQ (sim.getReceived().size(), received);
    }
}

TEST_F (SettingsEditing, LoadSendsReadsBackAndUndoRedoWalkAcrossIt)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    // Three states are followed from here: before, afterClick with the LFO retrigger changed, and
    // fileValues with the file's three values on top of it. Undo and redo have to move between
    // exactly these.
    const auto before = valuesOf (sim);

    // A click: LFO retrigger 0 -> 1.
    app->actionListenerCallback ("LFO  1");
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::lfoRetrig) == 1; }));
    auto afterClick = before;
    afterClick[3] = 1;

    // A file: receive channel 7, arpeggiator hold on, LFO retrigger off.
    std::vector<unsigned char> fileValues = afterClick;
    // Channels are held from 0, so the value 6 is channel 7. The file also sets the LFO retrigger
    // back to 0, which makes the load overwrite what the click changed: undoing the load has to
    // bring the 1 back.
    fileValues[0] = 6;
    fileValues[4] = 1;
    fileValues[3] = 0;
    desktop.fileToChoose = writeFile ("mine.syx", bytesOf (SettingsFile::make (fileValues)));
    const auto requestsBefore = getRequests().size();

    app->actionListenerCallback ("LOAD ");

    EXPECT_EQ (valuesOf (sim), fileValues);
    // One request for each of the nine settings: the values sent are checked against what the
    // instrument then holds, not taken for granted.
    EXPECT_EQ (getRequests().size(), requestsBefore + 9);   // read back
    EXPECT_TRUE (desktop.boxes.empty());                    // nothing differs
    auto* lfo = UiTest::onlyButton (*UiTest::find<GUILFO> (window()));
    EXPECT_TRUE (shows (lfo, GUILFO::toggleSwith3_low_png, GUILFO::toggleSwith3_low_pngSize));
    EXPECT_TRUE (desktop.startFolders[0].isDirectory());

    // The load is one step, the click another.
    const struct
    {
        // From fileValues the first UNDO takes back the whole load, three values at once, and the
        // second the click. The third finds nothing left and must change nothing. REDO goes the
        // same way forward, and its third step is again one too many.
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
        // A step's messages may still be on their way when the callback returns, so the values are
        // compared only after the simulator has taken them.
        ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
        EXPECT_EQ (valuesOf (sim), step.expected);
    }
    app->actionListenerCallback ("UNDO ");
    app->actionListenerCallback ("UNDO ");
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    EXPECT_TRUE (shows (lfo, GUILFO::toggleSwith3_low_png, GUILFO::toggleSwith3_low_pngSize));

    // Read again (CONNECT): the history is gone.
    app->actionListenerCallback ("COMI ");
    ASSERT_TRUE (app->isConnected());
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
    // Values run from 0, so a setting with three words starts at 2. This has to be done before
    // start(), as the start-up read is what brings these values to the panel.
    for (auto& s : all)
        sim.setSetting ((SimulatedZelphoran::Setting) s.setCommand, (unsigned char) (s.words().size() - 1));
    const auto before = valuesOf (sim);
    start();
    ASSERT_TRUE (app->isConnected());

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
        // Steps to the next value and wraps at the end. As each setting starts on its last value,
        // the result is 0: with three words, (2 + 1) % 3 = 0. It therefore always differs from the
        // value before, provided the setting has at least two words.
        changed.push_back ((unsigned char) ((before[i] + 1) % s.words().size()));

        // The message is the row's action code followed by the value in digits, the same form as
        // "LFO  1" in the other tests. UNDO and then REDO leave one step in the history for this
        // row.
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
    // Each row left one step in the history, so as many UNDOs as there are rows lead back to the
    // start values. Without this the load below would send values the instrument already holds and
    // would prove nothing.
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
    ASSERT_TRUE (app->isConnected());
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    desktop.fileToSave = elsewhere.getChildFile ("a.syx");

    app->actionListenerCallback ("SAVE ");
    // Only the place where the chooser opens matters here, so it is given no file to return.
    desktop.fileToChoose = juce::File();
    app->actionListenerCallback ("LOAD ");

    // The chooser for loading is recorded by its start folder and the one for saving by its
    // suggested file, so SAVE and LOAD together leave one entry in this list.
    ASSERT_EQ (desktop.startFolders.size(), 1);
    EXPECT_EQ (desktop.startFolders[0], elsewhere);

    // The next run of the editor.
    app->shutdown();
    app.reset();
    start();
    desktop.fileToSave = juce::File();
    app->actionListenerCallback ("SAVE ");
    // The first entry is from the SAVE before the restart. The second is from the new run, which
    // can know the folder only from what the first run stored.
    ASSERT_EQ (desktop.suggestedFiles.size(), 2);
    EXPECT_EQ (desktop.suggestedFiles[1].getParentDirectory(), elsewhere);
    EXPECT_TRUE (desktop.suggestedFiles[1].hasFileExtension ("syx"));
    juce::ignoreUnused (sim);
}

TEST_F (SettingsEditing, BeforeAnyFileTheChoosersOpenInDocumentsWhereItExistsElseAtHome)
{
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    // The home directory is taken from HOME or from USERPROFILE, depending on the platform, so
    // both point to the test's folder. Documents does not exist there yet.
    environment.set ("HOME", home.getFullPathName().toRawUTF8());
    environment.set ("USERPROFILE", home.getFullPathName().toRawUTF8());
    plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    desktop.fileToChoose = juce::File();

    // The same action runs twice, with the Documents folder made in between: the first chooser has
    // to fall back to the home directory, the second finds Documents. As no file is chosen,
    // neither leaves a last folder that would hide the difference.
    app->actionListenerCallback ("LOAD ");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    ASSERT_TRUE (documents.createDirectory());
    app->actionListenerCallback ("LOAD ");
    app->actionListenerCallback ("SAVE ");

    ASSERT_EQ (desktop.startFolders.size(), 2);
    EXPECT_EQ (desktop.startFolders[0], home); // Documents named, never made
    EXPECT_EQ (desktop.startFolders[1], documents);
    ASSERT_EQ (desktop.suggestedFiles.size(), 1);
    EXPECT_EQ (desktop.suggestedFiles[0].getParentDirectory(), documents);
}

TEST_F (SettingsEditing, WithOneInstrumentTheTitleIsTheProgramsAlone)
{
    plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (window().getName(), "Zelphoran Connection");
}

TEST_F (SettingsEditing, NotConnectedOrInTheLoaderSaveLoadAndAClickSayWhatWaitsAndWhy)
{
    const struct
    {
        const char* action;
        const char* notConnected;
        const char* inLoader;
    } cases[] = {
        {"SAVE ",
         "Saving the settings waits for the Zelphoran: they are read from it, and nothing was saved.",
         "Nothing was saved. Finish the update with \"Update firmware\" on the Firmware Update tab, then "
         "save the settings."},
        {"LOAD ", "Loading a settings file waits for the Zelphoran: nothing was sent.",
         "Nothing was sent. Finish the update with \"Update firmware\" on the Firmware Update tab, then load "
         "the file."},
        {"LFO  1", "Editing waits for the Zelphoran: the change was not sent.",
         "The change was not sent. Finish the update with \"Update firmware\" on the Firmware Update tab, "
         "and its settings "
         "are shown again."},
    };

    // Runs the same actions in both states that keep the app from connecting. A silent instrument
    // leads to the box about a retry, one in its loader to the question about an update, and the
    // answer false declines either.
    for (bool loader : {false, true})
    {
        SCOPED_TRACE (loader ? "in its loader" : "not there");
        auto& sim = plugInstrument();
        if (loader)
            sim.startInLoader();
        else
            sim.setSilent (true);
        desktop.boxes.clear();
        desktop.answerNext ({false}); // no retry; no update now
        start();
        ASSERT_FALSE (app->isConnected());
        ASSERT_EQ (desktop.titles()[0], loader ? "Firmware update" : "No instrument found");

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.action);
            desktop.boxes.clear();
            desktop.fileToChoose = writeFile ("good.syx", {});
            app->actionListenerCallback (c.action);
            ASSERT_EQ (desktop.boxes.size(), 1u);
            EXPECT_EQ (desktop.boxes[0].title, loader ? "Firmware update not finished" : "Not connected");
            EXPECT_TRUE (desktop.boxes[0].message.contains (loader ? c.inLoader : c.notConnected))
                << desktop.boxes[0].message;
            if (loader)
            {
                EXPECT_TRUE (
                    desktop.boxes[0].message.startsWith ("The Zelphoran waits in its firmware loader"));
            }
            // The refusal has to come before a chooser opens, so the user does not pick a file in
            // vain.
            EXPECT_TRUE (desktop.fileChoosers.isEmpty() && desktop.saveChoosers.isEmpty());
        }
        EXPECT_TRUE (getRequests().empty());

        // The app goes before the simulator whose ports it has used. The reference sim ends with
        // this round, and the next plugInstrument() supplies a new one.
        app->shutdown();
        app.reset();
        instrument.reset();
    }
}

TEST_F (SettingsEditing, WithTwoInstrumentsTheEditorAsksRemembersThePortAndConnectAsksAgain)
{
    auto& first = plugInstrument();
    // The first instrument belongs to the fixture, this one is local to the test. Helpers such as
    // getRequests() look at the fixture's one, which is how the test can tell that the first was
    // not read.
    SimulatedZelphoran second (service, "Zelphoran MIDI 2");
    second.setFirmwareVersion (1, 1, 0, 0);
    second.setSetting (SimulatedZelphoran::channelIn, 11);
    // An index into the offered list: 1 is the second entry, "Zelphoran MIDI 2".
    desktop.listAnswer = 1;

    start();

    ASSERT_TRUE (app->isConnected());
    ASSERT_EQ (desktop.lists.size(), 1u);
    EXPECT_EQ (desktop.lists[0], juce::StringArray ({ "Zelphoran MIDI 1 (firmware 1.0.2.1)",
                                                     "Zelphoran MIDI 2 (firmware 1.1.0.0)" }));
    EXPECT_EQ (firmwareText(), "1.1.0.0");
    EXPECT_EQ (app->getConnectedOutput()->getName(), "Zelphoran MIDI 2");
    EXPECT_TRUE (getRequests().empty());   // the first was not read
    // With two of them, the title names the one being edited.
    EXPECT_EQ (window().getName(), "Zelphoran Connection: Zelphoran MIDI 2");

    // The next start takes the remembered port without asking.
    app->shutdown();
    app.reset();
    start();
    ASSERT_TRUE (app->isConnected());
    // Still the one list from the first start. The remembered port was therefore used without a
    // question.
    EXPECT_EQ (desktop.lists.size(), 1u);
    EXPECT_EQ (app->getConnectedOutput()->getName(), "Zelphoran MIDI 2");

    // CONNECT offers the choice again.
    desktop.listAnswer = 0;
    app->actionListenerCallback ("COMI ");
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (desktop.lists.size(), 2u);
    EXPECT_EQ (app->getConnectedOutput()->getName(), "Zelphoran MIDI 1");
    EXPECT_EQ (firmwareText(), "1.0.2.1");
    EXPECT_FALSE (getRequests().empty());
    EXPECT_EQ (window().getName(), "Zelphoran Connection: Zelphoran MIDI 1");
    juce::ignoreUnused (first);

    // Not connected, nothing is edited; with one Zelphoran, the title alone.
    app->disconnectHardware();
    EXPECT_EQ (window().getName(), "Zelphoran Connection");

    // The second simulator is destroyed at the end of this test body, before TearDown() runs, so
    // the app that knows its ports has to be gone by then.
    app->shutdown();
    app.reset();
}

//==============================================================================
// The settings read again: on F5 and when the window comes back from another program.

namespace
{
/** Runs `action` from a timer once `due` holds: while the step under test waits. */
struct ActWhen final : juce::Timer
{
    // The timer runs on the message thread, so the action can only come while the step under test
    // lets messages through. It must therefore be created before that step is started.
    ActWhen (std::function<bool()> d, std::function<void()> a) : due (std::move (d)), action (std::move (a)) { startTimer (1); }

    void timerCallback() override
    {
        if (! due())
            return;
        // Stopped before the action, because an action that lets messages through would otherwise
        // be started a second time by the next tick. As done is set last, true means that the
        // action has also returned.
        stopTimer();
        action();
        done = true;
    }

    std::function<bool()> due;
    std::function<void()> action;
    bool done = false;
};
} // namespace

class ReadingAgain : public SettingsEditing
{
protected:
    /** The window left, as the desktop tells it, and made active again after the focus settled. */
    void leaveAndComeBack (bool programInFront, bool boxOpen)
    {
        // The window manager activates a new window by itself: that comes first, or it
        // would come in the middle.
        UiTest::pumpUntil ([this] { return window().isActiveWindow(); });
        // The window keeps this function after the call has ended, so the flag is captured by
        // value.
        window().programInFront = [programInFront] { return programInFront; };
        juce::Component box;
        if (boxOpen)
            box.enterModalState (false);
        window().activationChanged (false);
        // The window judges its leaving only after a settling time. Four times that time leaves
        // room for a slow machine, and the box is still open when the judgement is made. It closes
        // only afterwards, so the return itself meets no modal window.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (MainAppWindow::awaySettleMs * 4);
        if (boxOpen)
            box.exitModalState (0);
        window().activationChanged (true);
    }

    /** With the MIDI monitor open and in front, another program's window takes the
        focus, then the main window comes back to the front: the desktop's own focus
        changes, with only "is a window of this program active?" told by the test. */
    void leaveFromTheMonitorAndComeBack()
    {
        app->showMidiMonitor();
        auto& monitor = *app->getMonitorWindow();
        ASSERT_TRUE (UiTest::pumpUntil ([&] { return monitor.isActiveWindow(); }));
        // The main window's own leaving (to the monitor) has settled as a window of this program.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (MainAppWindow::awaySettleMs * 4);

        juce::DocumentWindow other ("Another program", juce::Colours::grey, 0, true);
        other.setSize (200, 100);
        // Holds a reference to the local window other, so it has to be replaced before that window
        // is destroyed. The last line of this method does so.
        window().programInFront = [&other] { return !other.isActiveWindow(); };
        other.setVisible (true);
        other.toFront (true);
        ASSERT_TRUE (UiTest::pumpUntil ([&] { return other.isActiveWindow() && !monitor.isActiveWindow(); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (MainAppWindow::awaySettleMs * 4);

        window().toFront (true);
        ASSERT_TRUE (UiTest::pumpUntil ([&] { return window().isActiveWindow(); }));
        window().programInFront = [] { return true; };
    }

    void pressF5()
    {
        auto* editor = UiTest::find<GUIEditorWindow> (window());
        ASSERT_NE (editor, nullptr);
        // Calls the handler directly, so the test does not depend on which component has the
        // keyboard focus. The result true means that the key was taken.
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    }

    /** Ends the run of the editor and of the instrument, for the next case. */
    void endRun()
    {
        // The app ends before the simulator it is connected to. The box handler is dropped because
        // it may refer to the simulator of the case just run, and the quit request because one
        // left pending would keep the next case from starting its steps.
        app->shutdown();
        app.reset();
        instrument.reset();
        desktop.boxes.clear();
        desktop.onBox = nullptr;
        QuitRequest::setPending (false);
    }
};

TEST_F (ReadingAgain, F5AndComingBackFromAnotherProgramShowWhatTheInstrumentHoldsNow)
{
    const struct
    {
        const char* what;
        std::function<void()> trigger;
        bool reads;
    } cases[] = {
        {"F5", [this] { pressF5(); }, true},
        {"back from another program", [this] { leaveAndComeBack (false, false); }, true},
        {"back from a box of the editor", [this] { leaveAndComeBack (false, true); }, false},
        {"back from another window of the editor", [this] { leaveAndComeBack (true, false); }, false},
        {"back from another program, left from the MIDI monitor",
         [this] { leaveFromTheMonitorAndComeBack(); }, true},
    };

    // The two settings play different parts: the velocity response is changed at the instrument,
    // behind the editor's back, and the LFO retrigger by clicks in the editor, so that it shows
    // what UNDO does.
    const auto& velocity = *SettingTable::bySetCommand (SimulatedZelphoran::velocityCurve);
    const auto& lfo = *SettingTable::bySetCommand (SimulatedZelphoran::lfoRetrig);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& sim = plugInstrument();
        sim.setSetting (SimulatedZelphoran::velocityCurve, 0);
        sim.setSetting (SimulatedZelphoran::lfoRetrig, 0);
        start();
        ASSERT_TRUE (app->isConnected());

        // A click in the editor, then someone at the instrument turns the velocity
        // response: the instrument says nothing of it.
        app->actionListenerCallback ("LFO  1");
        ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
        sim.setSetting (SimulatedZelphoran::velocityCurve, 2);
        // Counted after the click has been taken, so that what follows is due to the trigger
        // alone: 9 more for one read, 18 for two, 0 where nothing may be read.
        const auto requests = getRequests().size();

        c.trigger();

        if (c.reads)
        {
            EXPECT_TRUE (UiTest::pumpUntil ([&] { return shownWord (window(), velocity) == "exponential"; }));
            EXPECT_EQ (getRequests().size(), requests + 9);
            EXPECT_TRUE (app->isConnected());
            // The history's steps started from values that the instrument no longer
            // holds: Ctrl+Z takes nothing back.
            app->actionListenerCallback ("UNDO ");
            ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
            // The click set 1 and UNDO would have sent 0, so the 1 shows that the history was
            // emptied by the read.
            EXPECT_EQ (sim.getSetting (SimulatedZelphoran::lfoRetrig), 1);

            // Read again with nothing changed outside: the history stays.
            app->actionListenerCallback ("LFO  0");
            c.trigger();
            EXPECT_TRUE (UiTest::pumpUntil ([&] { return getRequests().size() == requests + 18; }));
            // This time the read found the values the editor already had, so the step from 1 to 0
            // is still in the history and UNDO brings the 1 back.
            app->actionListenerCallback ("UNDO ");
            ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
            EXPECT_EQ (sim.getSetting (SimulatedZelphoran::lfoRetrig), 1);
            EXPECT_EQ (shownWord (window(), lfo), juce::String ("on"));
        }
        else
        {
            // There is no event to wait for when nothing should happen, so messages are let
            // through for a while and a read that came late would be counted.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            EXPECT_EQ (getRequests().size(), requests);
            EXPECT_EQ (shownWord (window(), velocity), juce::String ("linear"));
        }
        EXPECT_TRUE (desktop.boxes.empty());
        endRun();
    }
}

TEST_F (ReadingAgain, AConnectionReadsEachSettingOnceAndGoingToTheMonitorAndBackReadsNothing)
{
    plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (getRequests().size(), 9u);

    // The window manager gives the window the focus after the start-up's boxes and
    // windows: a window of the editor each time, so no read follows.
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return window().isActiveWindow(); }));
    // Waits past the settling time, since a read caused by the change of focus would only come
    // after it and would be missed by an earlier count.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (MainAppWindow::awaySettleMs * 4);
    EXPECT_EQ (getRequests().size(), 9u);

    // To the monitor and back: windows of the editor.
    app->showMidiMonitor();
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return app->getMonitorWindow()->isActiveWindow(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (MainAppWindow::awaySettleMs * 4);
    window().toFront (true);
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return window().isActiveWindow(); }));
    app->getMonitorWindow()->closeButtonPressed();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (MainAppWindow::awaySettleMs * 4);
    EXPECT_EQ (getRequests().size(), 9u);
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (ReadingAgain, IsRefusedWithoutARequestWhileAStepRunsABoxIsOpenClosingOrNotConnected)
{
    juce::TemporaryFile firmware (".zfw");
    FirmwareTest::writeFirmwareFile (firmware.getFile(), FirmwareTest::makeImage (500));
    zelphoranEditorApplication::setFirmwareFileForTesting (firmware.getFile());

    // What the program sent and showed while it was asked to read again.
    int sent = -1, boxes = -1;
    // Uses the fixture's instrument because one function serves all the cases, each with a
    // simulator of its own. It waits until the simulator has taken the messages, so that a request
    // sent by READ would be in the difference.
    const auto readAgain = [&]
    {
        const auto requests = getRequests().size();
        const auto shown = desktop.boxes.size();
        app->actionListenerCallback ("READ ");
        EXPECT_TRUE (instrument->waitUntilMessagesTaken (10000));
        sent = (int) (getRequests().size() - requests);
        boxes = (int) (desktop.boxes.size() - shown);
    };

    const struct
    {
        const char* what;
        std::function<void (SimulatedZelphoran&)> run;
    } cases[] = {
        { "during the settings read at start-up", [&] (SimulatedZelphoran& sim)
          {
              // The delay of 20 ms for each answer stretches the read, so that the timer, which
              // ticks every millisecond, gets its turn after the third of the nine requests. The
              // app is tested for null because the timer exists before start() creates it.
              sim.setAnswerDelayMs (20);
              ActWhen when ([&] { return app != nullptr && getRequests().size() == 3; }, readAgain);
              start();
              EXPECT_TRUE (when.done);
          } },
        { "during a search (CONNECT)", [&] (SimulatedZelphoran& sim)
          {
              start();
              sim.setAnswerDelayMs (50);
              // The start-up's search is still in the count, as nothing was cleared after it. The
              // second request therefore belongs to the search that CONNECT starts.
              ActWhen when ([&] { return identityRequests() >= 2; }, readAgain);
              app->actionListenerCallback ("COMI ");
              EXPECT_TRUE (when.done);
          } },
        { "during an update, while it saves the settings", [&] (SimulatedZelphoran& sim)
          {
              start();
              sim.setAnswerDelayMs (20);
              sim.setRebootDelayMs (200);
              desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
              {
                  if (box.title == "Firmware update: complete")
                      sim.restart();
              };
              const auto before = getRequests().size();
              // Counts from the requests of the start-up read, so the third one after that falls
              // in the middle of the update's saving of the settings. The handler above restarts
              // the simulator at the completion box, so that the update can be followed by a new
              // connection.
              ActWhen when ([&] { return getRequests().size() == before + 3; }, readAgain);
              app->actionListenerCallback ("FIRM ");
              EXPECT_TRUE (when.done);
          } },
        { "behind a box", [&] (SimulatedZelphoran& sim)
          {
              start();
              juce::ignoreUnused (sim);
              // A bare modal component, not one of the scripted boxes, so it does not add to
              // desktop.boxes itself and the number of boxes shown stays 0 unless READ opens one.
              juce::Component box;
              box.enterModalState (false);
              readAgain();
              box.exitModalState (0);
          } },
        { "while closing", [&] (SimulatedZelphoran& sim)
          {
              start();
              juce::ignoreUnused (sim);
              QuitRequest::setPending (true);
              readAgain();
          } },
        { "while not connected", [&] (SimulatedZelphoran& sim)
          {
              start();
              juce::ignoreUnused (sim);
              app->disconnectHardware();
              readAgain();
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // If a case never gets to readAgain, the -1 stays and the checks below fail. Starting from
        // 0 would let such a case pass.
        sent = boxes = -1;
        c.run (plugInstrument());
        EXPECT_EQ (sent, 0);
        EXPECT_EQ (boxes, 0);
        endRun();
    }
}

TEST_F (ReadingAgain, AReadAgainThatGetsNoAnswerClosesTheConnectionAsAnyRead)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    // 0x0a is the third request of a read, after 0x06 and 0x08. The read stops at the first one
    // without an answer, which gives the three requests expected below.
    sim.ignoreRequest (0x0a);
    const auto requests = getRequests().size();

    pressF5();

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return ! desktop.boxes.empty(); }));
    EXPECT_EQ (getRequests().size(), requests + 3);   // the rest are not asked for
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (connectionText(), "NOT Connected");
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Update error"));
    EXPECT_EQ (desktop.boxes[0].message, "Unable to communicate with Zelphoran. Closing connection !");
}

TEST_F (ReadingAgain, ASettingClickedWhileItsRequestWaitsKeepsTheClick)
{
    auto& sim = plugInstrument();
    sim.setSetting (SimulatedZelphoran::channelIn, 2);
    start();
    ASSERT_TRUE (app->isConnected());
    // Leaves 100 ms between a request and its answer, enough for the click to fall between them.
    sim.setAnswerDelayMs (100);
    const auto& channelIn = *SettingTable::bySetCommand (SimulatedZelphoran::channelIn);

    // The receive channel's request is out, its answer (the old channel) on its way.
    const auto requests = getRequests().size();
    // The receive channel is the first setting asked for, so one new request means that its
    // answer, the old value 2, is still to come. The click sets 5 in that gap, and the late 2 must
    // not replace it on the panel or in the instrument.
    ActWhen click ([&] { return getRequests().size() == requests + 1; }, [&] { app->actionListenerCallback ("MIN  5"); });
    app->actionListenerCallback ("READ ");

    EXPECT_TRUE (click.done);
    // The click does not break off the read: the other eight settings are still asked for, and the
    // channel is not asked for again.
    EXPECT_EQ (getRequests().size(), requests + 9);
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::channelIn), 5);
    EXPECT_EQ (shownWord (window(), channelIn), channelIn.wordFor (5));
    EXPECT_TRUE (desktop.boxes.empty());
}
