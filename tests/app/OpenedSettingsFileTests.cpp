// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file opened from the desktop: on the editor's command line, or handed over
// by a second launch (a .syx opened with the editor in a file manager). It is loaded as
// "Load settings..." loads one, checked whole, sent and read back, once no step runs and
// no box is open; in the application object, and with real processes of the demo.

#include "AppFixture.h"
#include "DesktopTestSupport.h"
#include "ScopedEnvironment.h"
#include "protocol/SettingsFile.h"

namespace
{
/** The nine values in the settings table's order, as the instrument holds them. */
std::vector<unsigned char> valuesOf (const SimulatedZelphoran& sim)
{
    std::vector<unsigned char> values;
    for (auto& s : SettingTable::all())
        values.push_back (sim.getSetting ((SimulatedZelphoran::Setting) s.setCommand));
    return values;
}

size_t indexOf (const char* name)
{
    return (size_t) (SettingTable::byName (name) - SettingTable::all().data());
}

/** How many set frames of this setting with this value reached the instrument. */
int setFrames (const SimulatedZelphoran& sim, const char* name, unsigned char value)
{
    int count = 0;
    for (auto& m : sim.getReceived())
        if (m.isSysEx() && m.getRawDataSize() == 11 && m.getRawData()[8] == SettingTable::byName (name)->setCommand
            && m.getRawData()[9] == value)
            ++count;
    return count;
}

void writeSettings (const juce::File& file, const std::vector<unsigned char>& values)
{
    const auto data = SettingsFile::make (values);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data.getData(), data.getSize());
}
} // namespace

class OpenedSettingsFile : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        folder.createDirectory();
        environment.set ("XDG_STATE_HOME", folder.getFullPathName().toRawUTF8());
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        folder.deleteRecursively();
    }

    /** Connected, with the start-up read over and the instrument's values known. */
    SimulatedZelphoran& connected()
    {
        auto& sim = plugInstrument();
        start();
        EXPECT_TRUE (app->isConnected());
        EXPECT_TRUE (sim.waitUntilMessagesTaken (10000));
        return sim;
    }

    /** A file of the instrument's values with one setting at its next value, which
        goes to `changed`. */
    juce::File fileWith (const juce::String& name, const SimulatedZelphoran& sim, const char* setting,
                         unsigned char& changed)
    {
        auto values = valuesOf (sim);
        auto& value = values[indexOf (setting)];
        value = changed = (unsigned char) ((value + 1) % SettingTable::byName (setting)->words().size());
        const auto file = folder.getChildFile (name);
        writeSettings (file, values);
        return file;
    }

    juce::File folder { juce::File::createTempFile ("Synthés") };
    ScopedEnvironment environment;
};

TEST_F (OpenedSettingsFile, IsSentAndReadBackLikeLoadSettingsAndNeedsNoChooser)
{
    auto& sim = connected();
    const auto before = sim.getSetting (SimulatedZelphoran::arpHold);
    unsigned char loaded = 0;
    const auto file = fileWith ("my settings.syx", sim, "arp-hold", loaded);
    const auto requests = getRequests().size();

    app->openSettingsFile (file);

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return getRequests().size() == requests + 9; }));   // read back
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::arpHold), loaded);
    EXPECT_TRUE (desktop.boxes.empty());
    EXPECT_TRUE (desktop.fileChoosers.isEmpty());
    // One step of the history, as a loaded file is.
    app->actionListenerCallback ("UNDO ");
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::arpHold), before);
}

TEST_F (OpenedSettingsFile, WaitsForTheBoxOfTheMomentAndTheLaterOfTwoFilesIsLoaded)
{
    auto& sim = connected();
    unsigned char velocity = 0, aftertouch = 0;
    const auto first = fileWith ("first.syx", sim, "velocity-curve", velocity);
    const auto second = fileWith ("second.syx", sim, "aftertouch-curve", aftertouch);
    const auto received = sim.getReceived().size();

    // Both arrive while a box is open: nothing is sent until it is answered.
    size_t whileOpen = 0;
    bool opened = false;
    desktop.onBox = [&] (const ScriptedDesktopServices::Box&)
    {
        if (std::exchange (opened, true))
            return;
        app->openSettingsFile (first);
        app->openSettingsFile (second);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        whileOpen = sim.getReceived().size();
    };
    app->anotherInstanceStarted ({});   // a step with a box: "Multiple instance"
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Multiple instance"));
    EXPECT_EQ (whileOpen, received);

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::aftertouchCurve) == aftertouch; }));
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    EXPECT_EQ (setFrames (sim, "velocity-curve", velocity), 0) << "the first file was loaded too";
}

TEST_F (OpenedSettingsFile, ASecondLaunchWithAFileLoadsItAndShowsNoMultipleInstanceBox)
{
    auto& sim = connected();
    unsigned char legato = 0, lfo = 0;
    const auto earlier = fileWith ("earlier.syx", sim, "legato", legato);
    const auto file = fileWith ("from the desktop.syx", sim, "lfo-retrigger", lfo);

    // One path a line, the last one loaded.
    app->anotherInstanceStarted (earlier.getFullPathName() + "\n" + file.getFullPathName());
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return setFrames (sim, "lfo-retrigger", lfo) == 1; }));
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    EXPECT_EQ (setFrames (sim, "legato", legato), 0);
    EXPECT_TRUE (desktop.boxes.empty()) << desktop.titles().joinIntoString (", ");

    // Without a file, a second launch is still told of.
    app->anotherInstanceStarted ({});
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Multiple instance"));
}

TEST_F (OpenedSettingsFile, AFileThatIsNotThereOrNotSettingsIsRefusedAndNothingIsSent)
{
    auto& sim = connected();
    const auto text = folder.getChildFile ("notes.syx");
    text.replaceWithText ("hello");
    const struct
    {
        juce::File file;
        juce::String message;   // empty: Load settings' own words for a file it refuses
    } cases[] = {
        { folder.getChildFile ("gone.syx"), "There is no settings file " + folder.getChildFile ("gone.syx").getFullPathName()
                                                + ": nothing was sent." },
        { folder, "There is no settings file " + folder.getFullPathName() + ": nothing was sent." },
        { text, {} },
    };
    const auto received = sim.getReceived().size();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        desktop.boxes.clear();
        app->openSettingsFile (c.file);
        ASSERT_TRUE (UiTest::pumpUntil ([&] { return ! desktop.boxes.empty(); }));
        EXPECT_EQ (desktop.titles(), juce::StringArray ("Settings file"));
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ (desktop.boxes[0].message, c.message);
        }
        EXPECT_EQ (sim.getReceived().size(), received);
    }
}

TEST_F (OpenedSettingsFile, WithoutAnInstrumentItIsRefusedOnceTheStartUpSearchIsOver)
{
    desktop.answerNext ({ false });   // no retry
    start();
    ASSERT_FALSE (app->isConnected());
    const auto file = folder.getChildFile ("mine.syx");
    writeSettings (file, std::vector<unsigned char> (SettingTable::all().size(), 0));
    desktop.boxes.clear();

    app->openSettingsFile (file);

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return ! desktop.boxes.empty(); }));
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Not connected"));
}

//==============================================================================
// Real processes of the demo: a file on the command line, and a second launch's.
namespace
{
using namespace DesktopTest;

/** Nine values the instrument takes, with the changes. */
std::vector<unsigned char> demoValues (std::initializer_list<std::pair<const char*, unsigned char>> changes)
{
    std::vector<unsigned char> values { 15, 1, 1, 1, 0, 0, 1, 1, 2 };   // the table's order
    for (auto& c : changes)
        values[indexOf (c.first)] = c.second;
    return values;
}

juce::String setLine (const char* name, int value)
{
    return juce::String::formatted ("Zelphoran: setting %02X is now %d", (unsigned) SettingTable::byName (name)->setCommand, value);
}
} // namespace

TEST (OpenedSettingsFileByHand, TheDemoLoadsItsCommandLinesFileAndTheOneASecondLaunchHandsOver)
{
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile().getChildFile ("Zoë's synths");
    const auto first = folder.getChildFile ("first settings.syx");
    const auto second = folder.getChildFile ("Synthés").getChildFile ("second.syx");
    writeSettings (first, demoValues ({ { "arp-hold", 1 } }));
    writeSettings (second, demoValues ({ { "velocity-curve", 2 }, { "midi-in", 8 } }));

    DemoProcess demo ("opened-settings-file.log", { first.getFullPathName() });
    ASSERT_TRUE (demo.started());
    ASSERT_TRUE (demo.waitForLine ("Zelphoran demo: ready", 60000)) << demo.output();
    ASSERT_TRUE (demo.waitForLine (setLine ("arp-hold", 1), 15000)) << demo.output();

    // A second launch from the file's folder, with the file named from there: it hands
    // the file over and ends; the running demo loads it and shows no box.
    const auto launch = run ({ "sh", "-c", "cd \"$1\" && \"$2\" second.syx > /dev/null 2>&1; echo \"ended $?\"", "sh",
                               second.getParentDirectory().getFullPathName(), demoProgram().getFullPathName() });
    EXPECT_EQ (launch.trim(), "ended 0");
    EXPECT_TRUE (demo.waitForLine (setLine ("velocity-curve", 2), 15000)) << demo.output();
    EXPECT_TRUE (demo.waitForLine (setLine ("midi-in", 8), 15000)) << demo.output();
    EXPECT_TRUE (demo.findWindow ("Multiple instance", 0).isEmpty());
    EXPECT_TRUE (demo.findWindow ("Settings file", 0).isEmpty());

    ASSERT_TRUE (demo.closeWindow ("Zelphoran Connection"));
    EXPECT_TRUE (demo.waitForExit (15000));
    scratch.getFile().deleteRecursively();
}
