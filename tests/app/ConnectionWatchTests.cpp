// SPDX-License-Identifier: GPL-3.0-or-later
// The editor follows the instrument on its own: a lost instrument is seen without a
// click (its Active Sensing stops, or its port leaves the device list), and one that
// appears again is connected and read without a click.

#include "AppFixture.h"

#include "FirmwareTestSupport.h"
#include "ScriptedWinMM.h"
#include "midi/WinMMMidiService.h"
#include "ui/PanelButton.h"

namespace
{
std::atomic<juce::uint32> fakeNow { 0 };
juce::uint32 fakeClock() { return fakeNow.load(); }

const std::vector<int> readOrder { 0x06, 0x08, 0x0a, 0x10, 0x26, 0x0c, 0x0e, 0x12, 0x14 };
} // namespace

class ConnectionWatch : public AppFixture
{
protected:
    ConnectionWatcher& watcher() { return *app->getConnectionWatcher(); }

    /** Starts connected, once an Active Sensing has come, with the clock stopped where
        the last one was: only what a test does moves it. */
    void startConnectedWithTheClockStopped()
    {
        start();
        ASSERT_TRUE (app->isConnected());
        ASSERT_TRUE (activeSenseHeard());
        fakeNow = app->getLastActiveSense();
        Clock::setSource (&fakeClock);
    }

    /** The nine settings were read again since the count was taken. */
    bool readAgainSince (size_t requestsBefore)
    {
        const auto requests = getRequests();
        return requests.size() >= requestsBefore + readOrder.size()
               && std::vector<int> (requests.end() - (long) readOrder.size(), requests.end()) == readOrder;
    }

    bool channelInShown (int channel)
    {
        // The receive knob's positions: "all" (16) first, then channel 1 (0) and up.
        auto* chooser = UiTest::find<GUIMIDIChooser> (window());
        auto* knob = chooser != nullptr ? UiTest::find<PanelButton> (*chooser, { 168, 16, 66, 65 }) : nullptr;
        return knob != nullptr && knob->getShownPosition() == (channel == 16 ? 0 : channel + 1);
    }
};

TEST_F (ConnectionWatch, SilenceForMoreThan300MsClosesTheConnectionOnItsOwnWithOneBox)
{
    auto& sim = plugInstrument();
    startConnectedWithTheClockStopped();
    sim.switchOff();   // its port stays in the list: only the silence tells
    const auto last = app->getLastActiveSense();

    fakeNow = last + 300;
    watcher().check();
    EXPECT_TRUE (app->isConnected());
    EXPECT_EQ (connectionText(), "Connected");
    EXPECT_TRUE (desktop.boxes.empty());

    fakeNow = last + 301;
    watcher().check();
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (connectionText(), "NOT Connected");
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Connection"));
    EXPECT_EQ (desktop.boxes[0].message, "Zelphoran has been disconnected !");

    // Told once: the next looks say nothing more.
    fakeNow = last + 5000;
    watcher().check();
    watcher().check();
    EXPECT_EQ (desktop.boxes.size(), 1u);
}

TEST_F (ConnectionWatch, APortThatLeavesTheDeviceListClosesTheConnectionWithoutWaitingForTheSilence)
{
    auto& sim = plugInstrument();
    startConnectedWithTheClockStopped();

    sim.unplug();

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return !app->isConnected(); }));
    EXPECT_EQ (connectionText(), "NOT Connected");
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Connection"));
    EXPECT_EQ (fakeNow.load(), app->getLastActiveSense()); // the clock never moved
}

TEST_F (ConnectionWatch, APluggedBackInstrumentIsConnectedAndReadWhileTheBoxIsStillOpen)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());

    size_t requestsBefore = 0;
    bool readWhileOpen = false;
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title != "Connection")
            return;
        // The person leaves the box open; meanwhile the instrument, changed by hand,
        // is plugged back in.
        EXPECT_EQ (connectionText(), "NOT Connected");
        sim.setSetting (SimulatedZelphoran::channelIn, 5);
        requestsBefore = getRequests().size();
        sim.plugInAgain();
        readWhileOpen =
            UiTest::pumpUntil ([&] { return app->isConnected() && readAgainSince (requestsBefore); });
    };

    sim.unplug();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return desktop.boxes.size() == 1; }));

    EXPECT_TRUE (readWhileOpen);
    EXPECT_TRUE (app->isConnected());
    EXPECT_EQ (connectionText(), "Connected");
    EXPECT_TRUE (channelInShown (5));
    EXPECT_EQ (desktop.closings, 1);   // the "Connection" box was closed for the person
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Connection"));
}

TEST_F (ConnectionWatch, AnInstrumentSwitchedOffAndOnOnTheSamePortIsFoundByItsActiveSensing)
{
    auto& sim = plugInstrument();
    startConnectedWithTheClockStopped();
    sim.switchOff();
    fakeNow = app->getLastActiveSense() + 301;
    watcher().check();
    ASSERT_FALSE (app->isConnected());
    EXPECT_EQ (watcher().getKnownPort(), "Zelphoran MIDI 1");

    // Nothing changes in the device list: only its Active Sensing tells it is back.
    Clock::setSource (nullptr);
    const auto searches = watcher().getSearchesStarted();
    const auto requestsBefore = getRequests().size();
    sim.setSetting (SimulatedZelphoran::channelIn, 9);
    sim.powerCycle();

    EXPECT_TRUE (UiTest::pumpUntil ([&] { return app->isConnected() && readAgainSince (requestsBefore); }));
    EXPECT_TRUE (channelInShown (9));
    EXPECT_EQ (watcher().getSearchesStarted(), searches + 1);
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Connection"));
}

TEST_F (ConnectionWatch, AnInstrumentThatComesBackInItsLoaderIsOfferedTheUpdateAndOkRunsIt)
{
    juce::TemporaryFile file (".zfw");
    const auto image = FirmwareTest::makeImage (500);
    FirmwareTest::writeFirmwareFile (file.getFile(), image);
    zelphoranEditorApplication::setFirmwareFileForTesting (file.getFile());

    plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());

    // The cable was pulled during an update: it comes back in its loader.
    instrument.reset();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return !app->isConnected(); }));
    auto& sim = plugInstrument();
    sim.startInLoader();
    desktop.answerNext ({ true });
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
            sim.restart();
    };

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return desktop.titles().contains ("Firmware update: complete"); }));
    EXPECT_EQ (desktop.titles()[0], "Connection");
    EXPECT_EQ (desktop.titles()[1], "Firmware update");
    EXPECT_TRUE (desktop.boxes[1].okCancel);
    EXPECT_TRUE (desktop.boxes[1].message.contains ("waits in its firmware loader"));
    EXPECT_EQ (sim.getUploadedImage(), image);
    EXPECT_TRUE (app->isConnected());
}

TEST_F (ConnectionWatch, ConnectFindsAnInstrumentInItsLoaderAndOffersTheUpdateInsteadOfTheRetryBox)
{
    auto& sim = plugInstrument();
    sim.setSilent (true);
    desktop.answerNext ({ false });
    start();
    ASSERT_FALSE (app->isConnected());
    desktop.boxes.clear();

    sim.setSilent (false);
    sim.startInLoader();
    desktop.answerNext ({ false });
    app->actionListenerCallback ("COMI ");

    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update"));
    EXPECT_TRUE (desktop.boxes[0].message.contains ("waits in its firmware loader"));
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (sim.getRebootCount(), 0);   // Cancel: nothing was sent towards an update
}

TEST_F (ConnectionWatch, APortThatComesAndGoesManyTimesStartsOneSearchAndShowsOneBox)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    sim.unplug();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return !app->isConnected(); }));
    const auto searches = watcher().getSearchesStarted();
    const auto requestsBefore = getRequests().size();

    // A loose cable: forty changes of the device list between two looks.
    for (int i = 0; i < 20; ++i)
    {
        sim.plugInAgain();
        sim.unplug();
    }
    sim.plugInAgain();

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return app->isConnected() && readAgainSince (requestsBefore); }));
    EXPECT_EQ (watcher().getSearchesStarted(), searches + 1);
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Connection"));

    // While a search runs, more changes wait for it and start one more at most.
    sim.unplug();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return !app->isConnected(); }));
    sim.setSilent (true);
    const auto requestsBeforeSearch = identityRequests();
    sim.plugInAgain();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return watcher().isSearching(); }));
    const auto running = watcher().getSearchesStarted();
    // The running search's request has reached the silent instrument and gone
    // unanswered: that search cannot find it, whenever its silence ends.
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return identityRequests() > requestsBeforeSearch; }));
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    for (int i = 0; i < 20; ++i)
    {
        sim.unplug();
        sim.plugInAgain();
    }
    sim.setSilent (false);
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return app->isConnected(); }));
    EXPECT_EQ (watcher().getSearchesStarted(), running + 1);
    EXPECT_EQ (desktop.titles(), juce::StringArray ({ "Connection", "Connection" }));
}

TEST_F (ConnectionWatch, AClickWhileNotConnectedPutsTheLeverBackAndSaysEditingWaits)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    sim.unplug();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return !app->isConnected(); }));
    const auto received = sim.getReceived().size();

    auto* lever = UiTest::onlyButton (*UiTest::find<GUILFO> (window()));
    UiTest::click (*lever);   // the instrument holds 0, the lever shows 1 now

    ASSERT_TRUE (UiTest::pumpUntil ([&] { return desktop.boxes.size() == 2; }));
    EXPECT_EQ (desktop.boxes[1].title, "Not connected");
    EXPECT_TRUE (desktop.boxes[1].message.startsWith ("Editing waits for the Zelphoran"));
    EXPECT_TRUE (shows (lever, GUILFO::toggleSwith3_low_png, GUILFO::toggleSwith3_low_pngSize));
    EXPECT_EQ (sim.getReceived().size(), received);
}

// A music program holds the instrument's port (as Windows lets one program at a time
// use a port): once it lets go, the editor connects by itself and reads each setting
// once, whether the person had given up the search or still has its retry box open.
TEST_F (ConnectionWatch, APortLetGoOfAfterTheSearchWasGivenUpIsConnectedAndReadOnce)
{
    auto& sim = plugInstrument();
    service.holdInAnotherProgram (sim.getDeviceId(), true);
    desktop.answerNext ({ false });   // "No instrument found": Cancel
    start();
    ASSERT_FALSE (app->isConnected());
    ASSERT_EQ (desktop.titles(), juce::StringArray ({ "No instrument found", "No instrument found" }));
    EXPECT_TRUE (desktop.boxes[0].message.contains ("Zelphoran MIDI 1"));   // the held port named

    service.holdInAnotherProgram (sim.getDeviceId(), false);

    // Connected, read, and no longer trying the port.
    ASSERT_TRUE (UiTest::pumpUntil (
        [&]
        {
            return app->isConnected() && getRequests().size() >= readOrder.size() &&
                   watcher().getHeldPorts().isEmpty();
        }));
    EXPECT_EQ (connectionText(), "Connected");
    EXPECT_EQ (getRequests(), readOrder);
    EXPECT_EQ (desktop.boxes.size(), 2u);
}

TEST_F (ConnectionWatch, APortLetGoOfWhileTheRetryBoxIsOpenClosesItAndConnectsAsAfterOk)
{
    auto& sim = plugInstrument();
    service.holdInAnotherProgram (sim.getDeviceId(), true);

    bool closedWhileOpen = false;
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title != "No instrument found" || desktop.boxes.size() != 1)
            return;
        // The person leaves the box open; the other program lets the port go.
        service.holdInAnotherProgram (sim.getDeviceId(), false);
        closedWhileOpen = UiTest::pumpUntil ([&] { return desktop.closings == 1; });
    };
    desktop.answerNext ({ false });   // what a box closed by the program answers: Cancel
    start();

    EXPECT_TRUE (closedWhileOpen);
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (connectionText(), "Connected");
    EXPECT_EQ (getRequests(), readOrder);   // read once, by the search that the box's close ran again
    EXPECT_EQ (desktop.titles(), juce::StringArray ("No instrument found"));   // no "Editing is disabled"
}

/** The editor over Windows' MIDI service, scripted: WinMM's ports and device lists. */
class ConnectionWatchOverWinMM : public ConnectionWatch
{
protected:
    void SetUp() override { MidiService::setCurrent (&windows); }

    ScriptedWinMM winmm { service };
    WinMMMidiService windows { winmm };
};

TEST_F (ConnectionWatchOverWinMM, AnInstrumentWhoseActiveSensingNeverArrivesStaysConnectedAndTakesEveryChange)
{
    // Wine's MIDI driver, and some drivers and interfaces on Windows, pass no Active
    // Sensing on: its silence is no sign that the instrument went.
    winmm.filtersActiveSensing = true;
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (getRequests(), readOrder);

    Clock::setSource (&fakeClock);
    fakeNow = app->getLastActiveSense() + 5000;
    watcher().check();
    app->actionListenerCallback ("LFO  1");
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::lfoRetrig) == 1; }));
    EXPECT_TRUE (app->isConnected());
    EXPECT_EQ (connectionText(), "Connected");
    EXPECT_FALSE (app->isActiveSenseHeard());
    EXPECT_TRUE (desktop.boxes.empty());

    // The other signs still tell: its port leaving the device list.
    sim.unplug();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return !app->isConnected(); }));
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Connection"));
}

TEST_F (ConnectionWatchOverWinMM, AnInstrumentWhoseActiveSensingStopsIsLostAsOverAnyService)
{
    auto& sim = plugInstrument();
    startConnectedWithTheClockStopped();
    sim.switchOff();

    fakeNow = app->getLastActiveSense() + 301;
    watcher().check();
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Connection"));
}
