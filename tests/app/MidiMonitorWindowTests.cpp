// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's MIDI monitor: opened with Ctrl+M and from the tab bar's button, showing
// what passed since the start and what a lever sends, paused, copied and saved.

#include "AppFixture.h"

#include "ScopedEnvironment.h"

#include "ui/GUIEditorWindow.h"
#include "ui/GUILFO.h"
#include "ui/MidiMonitorWindow.h"

namespace
{
class MidiMonitor : public AppFixture
{
protected:
    MidiMonitorWindow* monitor() const { return app->getMonitorWindow(); }

    /** The first line of the monitor whose message ends with the words, or null. */
    const MidiMonitorLog::Line* line (const juce::String& words)
    {
        auto& panel = monitor()->getPanel();
        panel.takeQueued();
        auto& log = panel.getLog();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].text().endsWith (words))
                return &log[i];
        return nullptr;
    }

    void clickLfo() { UiTest::click (*UiTest::onlyButton (*UiTest::find<GUILFO> (window()))); }
};
} // namespace

TEST_F (MidiMonitor, CtrlMOpensItWithWhatPassedSinceTheStartAndALeverClickShowsItsFrameByName)
{
    plugInstrument().setSetting (SimulatedZelphoran::lfoRetrig, 0);
    start();
    ASSERT_TRUE (app->isConnected());
    ASSERT_EQ (monitor(), nullptr);

    auto* editor = UiTest::find<GUIEditorWindow> (window());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('m', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return monitor() != nullptr && monitor()->isVisible(); }));
    EXPECT_EQ (monitor()->getName(), juce::String ("MIDI Monitor"));
    EXPECT_TRUE (monitor()->isOnDesktop());

    // The search and the settings read came before the window: they are there.
    auto* reply = line ("identity reply: family 04 00, member 01 01, version 1.0.2.1");
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->direction, MidiTraffic::Direction::in);
    EXPECT_EQ (reply->port, juce::String ("Zelphoran MIDI 1"));
    EXPECT_NE (line ("lfo-retrigger is off"), nullptr);

    clickLfo();
    const MidiMonitorLog::Line* set = nullptr;
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return (set = line ("sets lfo-retrigger = on")) != nullptr; }));
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->direction, MidiTraffic::Direction::out);
    EXPECT_EQ (set->port, juce::String ("Zelphoran MIDI 1"));
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (MidiMonitor, PauseHoldsTheListClearEmptiesItCopyAndSaveTakeItsLinesAndTheButtonOpensItAgain)
{
    plugInstrument().setSetting (SimulatedZelphoran::lfoRetrig, 0);
    start();
    ASSERT_TRUE (app->isConnected());

    // The tab bar's button, as a person or a screen reader finds it.
    auto* button = UiTest::find<juce::TextButton> (window(), { 528, 3, 104, 24 });
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), juce::String ("MIDI Monitor"));
    UiTest::click (*button);
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return monitor() != nullptr && monitor()->isVisible(); }));
    auto& panel = monitor()->getPanel();

    panel.clear();
    EXPECT_EQ (panel.getLog().size(), 0u);

    // Paused, the list takes nothing; resumed, it takes what came meanwhile.
    panel.setPaused (true);
    clickLfo();
    ASSERT_TRUE (instrument->waitUntilMessagesTaken (10000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (line ("sets lfo-retrigger = on"), nullptr);
    panel.setPaused (false);
    EXPECT_NE (line ("sets lfo-retrigger = on"), nullptr);

    // Copy takes the selected lines, Save every line.
    auto& list = panel.getList();
    const int row = (int) panel.getLog().size() - 1;
    list.selectRow (row);
    EXPECT_EQ (panel.selectedText(), MidiMonitorLog::lineText (panel.getLog()[(size_t) row]));
    // A screen reader reads each row as the line that is copied.
    ASSERT_NE (list.getModel(), nullptr);
    EXPECT_EQ (list.getModel()->getNameForRow (row), panel.selectedText());

    const auto file = juce::File::createTempFile (".txt");
    desktop.fileToSave = file;
    EXPECT_TRUE (panel.save());
    EXPECT_EQ (file.loadFileAsString(), panel.allText());
    EXPECT_TRUE (file.loadFileAsString().contains ("sets lfo-retrigger = on\n"));
    file.deleteFile();

    // Closed (Escape, as its close button), it keeps its lines, and what passes
    // meanwhile is there when it opens again.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (monitor()->isVisible());
    clickLfo();
    ASSERT_TRUE (instrument->waitUntilMessagesTaken (10000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    UiTest::click (*button);
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return monitor()->isVisible(); }));
    EXPECT_NE (line ("sets lfo-retrigger = on"), nullptr);
    EXPECT_NE (line ("sets lfo-retrigger = off"), nullptr);
}

TEST (MidiMonitorSave, OpensInTheLastFolderElseDocumentsElseHomeAndAFailedWriteSaysWhy)
{
    ScopedGlobals globals;
    ScriptedDesktopServices desktop;
    const juce::TemporaryFile temporaryHome;
    const auto home = temporaryHome.getFile();
    ASSERT_TRUE (home.createDirectory());
    ScopedEnvironment environment;
    environment.set ("HOME", home.getFullPathName().toRawUTF8());
    environment.set ("XDG_STATE_HOME", home.getChildFile ("state").getFullPathName().toRawUTF8());
    environment.set ("USERPROFILE", home.getFullPathName().toRawUTF8());

    MidiTraffic::Queue queue (100);
    queue.watch (true);
    // One line on the panel to save.
    const auto withALine = [&] (MidiMonitorPanel& panel)
    {
        queue.midiTraffic ({juce::Time::currentTimeMillis(), MidiTraffic::Direction::in, "Zelphoran MIDI 1",
                            juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), true});
        panel.takeQueued();
        ASSERT_EQ (panel.getLog().size(), 1u);
    };
    const auto folderOffered = [&]
    {
        MidiMonitorPanel panel (queue); // each time anew: as in the editor's next run
        desktop.fileToSave = juce::File();
        EXPECT_TRUE (panel.save());
        return desktop.suggestedFiles.getLast().getParentDirectory();
    };

    // No Documents folder (it is named, never made): the home folder.
    EXPECT_EQ (folderOffered(), home);

    // Documents, where it exists.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    ASSERT_TRUE (documents.isAChildOf (home)) << documents.getFullPathName();
    ASSERT_TRUE (documents.createDirectory());
    EXPECT_EQ (folderOffered(), documents);

    // The last folder a file was saved in, also in the next run.
    const auto elsewhere = home.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    {
        MidiMonitorPanel panel (queue);
        withALine (panel);
        desktop.fileToSave = elsewhere.getChildFile ("lines.txt");
        EXPECT_TRUE (panel.save());
        EXPECT_EQ (desktop.fileToSave.loadFileAsString(), panel.allText());
    }
    EXPECT_EQ (folderOffered(), elsewhere);
    elsewhere.deleteRecursively();
    EXPECT_EQ (folderOffered(), documents); // a folder that went is passed by

    // A write that fails names the system's reason, and leaves nothing half-written.
    const struct
    {
        juce::File file;
        const char* reason;
    } failures[] = {
        {home.getChildFile ("missing/lines.txt"), "No such file or directory"},
        {juce::File ("/dev/full"), "No space left on device"},
    };
    for (auto& f : failures)
    {
        SCOPED_TRACE (f.file.getFullPathName());
        MidiMonitorPanel panel (queue);
        withALine (panel);
        desktop.boxes.clear();
        desktop.fileToSave = f.file;
        EXPECT_FALSE (panel.save());
        ASSERT_EQ (desktop.titles(), juce::StringArray ("MIDI Monitor"));
        EXPECT_EQ (desktop.boxes[0].message,
                   "Unable to write " + f.file.getFullPathName() + ": " + f.reason + ".");
        EXPECT_FALSE (f.file.getSiblingFile ("." + f.file.getFileName() + ".part").exists());
    }
}
