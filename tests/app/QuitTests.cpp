// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window while a search, a box or an update is running: the
// running step ends at its next safe point, nothing new starts, and the program
// quits once the step has returned, with no port left open.

#include "AppFixture.h"

#include "UpdateFixture.h"
#include "firmware/HWUpdater.h"

namespace
{
/** Runs an action once, as soon as a modal window with this title is on screen. */
class WhenModal final : private juce::Timer
{
public:
    /** Acts once a modal component of this title is up and also holds (when given). */
    WhenModal (juce::String t, std::function<void()> a, std::function<bool()> also = {})
        : title (std::move (t)), action (std::move (a)), condition (std::move (also))
    {
        startTimer (10);
    }

    bool done = false;

private:
    void timerCallback() override
    {
        auto& modals = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modals.getNumModalComponents(); ++i)
        {
            if (auto* c = modals.getModalComponent (i); c != nullptr && c->getName() == title && (! condition || condition()))
            {
                stopTimer();
                done = true;
                action();
                return;
            }
        }
    }

    juce::String title;
    std::function<void()> action;
    std::function<bool()> condition;
};

const juce::String detectionTitle ("Checking connection with Zelphoran synthesizer");

class Quitting : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // A device that never answers comes first, so a search lasts about a second.
        service.plugIn ("Midi Through Port-0", nullptr);
    }

    void TearDown() override
    {
        if (instrument != nullptr)
        {
            EXPECT_TRUE (instrument->getProtocolViolations().isEmpty())
                << instrument->getProtocolViolations().joinIntoString ("; ");
        }
        AppFixture::TearDown();
    }

    void closeWindow() { window().closeButtonPressed(); }

    void expectNoPortOpen() { FirmwareTest::expectNoPortOpen (service); }

    void makeFirmwareFile()
    {
        image = FirmwareTest::makeImage (3000);
        FirmwareTest::writeFirmwareFile (file.getFile(), image);
        zelphoranEditorApplication::setFirmwareFileForTesting (file.getFile());
    }

    juce::TemporaryFile file { ".zfw" };
    juce::MemoryBlock image;
};
} // namespace

TEST_F (Quitting, DuringTheStartUpSearchStopsItAtItsNextLook)
{
    auto& sim = plugInstrument();
    sim.setSilent (true);
    int quitsDuringSearch = -1;
    WhenModal closer (detectionTitle, [&] { closeWindow(); quitsDuringSearch = quits; });

    start();

    ASSERT_TRUE (closer.done);
    EXPECT_EQ (quitsDuringSearch, 0);   // not while the search window was up
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (desktop.boxes.empty());   // neither the retry box nor any other
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (identityRequests(), 0);   // the instrument, behind the silent port, was never asked
    expectNoPortOpen();
}

TEST_F (Quitting, DuringTheRetryBoxDismissesItAsCancelAndShowsNothingMore)
{
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.okCancel)
            closeWindow();
    };

    start();

    ASSERT_EQ (desktop.titles(), juce::StringArray ("No instrument found"));
    EXPECT_FALSE (desktop.boxes[0].answer);
    EXPECT_EQ (quits, 1);
    expectNoPortOpen();
}

TEST_F (Quitting, DuringTheUploadGivesItUpAsCancelDoesAndSearchesNoMore)
{
    makeFirmwareFile();
    const FirmwareTest::ScopedAckTimeout timeout (600000);   // only the quit can end this upload
    auto& sim = plugInstrument();
    sim.startInLoader();
    sim.setAckFault (20, SimulatedZelphoran::AckFault::drop);
    desktop.answerNext ({ false });   // nothing in normal firmware at start-up: give up
    start();
    ASSERT_FALSE (app->isConnected());
    desktop.boxes.clear();
    sim.clearReceived();

    int searchesBeforeQuit = -1;
    WhenModal closer ("Firmware update:", [&] { searchesBeforeQuit = identityRequests(); closeWindow(); });
    app->actionListenerCallback ("FIRM ");

    ASSERT_TRUE (closer.done);
    EXPECT_EQ (quits, 1);
    // The update button's question, then the close button's: Quit, as the person answered.
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update", "Quit anyway?"));
    EXPECT_EQ (desktop.boxes[1].buttons, juce::StringArray ("Quit", "Go on"));
    EXPECT_TRUE (desktop.boxes[1].message.contains ("waits in its firmware loader")) << desktop.boxes[1].message;
    EXPECT_EQ (sim.getDataPacketsReceived(), 20);
    EXPECT_FALSE (sim.isUploadComplete());
    EXPECT_EQ (sim.getMode(), SimulatedZelphoran::Mode::loader);
    EXPECT_GT (searchesBeforeQuit, 0);
    EXPECT_EQ (identityRequests(), searchesBeforeQuit);   // no search after the update
    EXPECT_FALSE (app->isConnected());
    expectNoPortOpen();

    // Left in its loader, as after Cancel: the next update completes there.
    QuitRequest::setPending (false);
    desktop.boxes.clear();
    auto firmware = file.getFile();
    EXPECT_TRUE (HWUpdater::Update (&firmware));
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Firmware update: complete"));
    EXPECT_EQ (sim.getUploadedImage(), image);
}

TEST_F (Quitting, GoOnAtTheCloseQuestionLetsTheUploadFinish)
{
    makeFirmwareFile();
    auto& sim = plugInstrument();
    sim.startInLoader();
    desktop.answerNext ({ false });
    start();
    desktop.boxes.clear();

    // The person closes the window during the upload, then thinks better of it: the
    // acknowledgement of packet 20 comes late, so that the upload surely runs then.
    sim.setLateAckDelayMs (3000);
    sim.setAckFault (20, SimulatedZelphoran::AckFault::late);
    desktop.answerNext ({ true, false });
    WhenModal closer ("Firmware update:", [&] { closeWindow(); }, [&] { return sim.getDataPacketsReceived() >= 20; });
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
            sim.restart();
    };
    app->actionListenerCallback ("FIRM ");

    ASSERT_TRUE (closer.done);
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Firmware update", "Quit anyway?", "Firmware update: complete"));
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (sim.isUploadComplete());
    EXPECT_EQ (sim.getUploadedImage(), image);
    EXPECT_TRUE (app->isConnected());

    // Once the upload is over the close button asks nothing.
    closeWindow();
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (desktop.boxes.size(), 3u);
}

TEST_F (Quitting, DuringTheCompletionBoxEndsWithoutTheNewSearch)
{
    makeFirmwareFile();
    auto& sim = plugInstrument();
    sim.startInLoader();
    desktop.answerNext ({ false });
    start();
    desktop.boxes.clear();
    sim.clearReceived();

    int searchesBeforeQuit = -1;
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
        {
            searchesBeforeQuit = identityRequests();
            closeWindow();
        }
    };
    app->actionListenerCallback ("FIRM ");

    // The upload is over: the close asks nothing.
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Firmware update", "Firmware update: complete"));
    EXPECT_TRUE (sim.isUploadComplete());
    EXPECT_EQ (sim.getUploadedImage(), image);
    EXPECT_EQ (quits, 1);
    EXPECT_GT (searchesBeforeQuit, 0);
    EXPECT_EQ (identityRequests(), searchesBeforeQuit);   // no search after the update
    expectNoPortOpen();
}

TEST_F (Quitting, WithNothingRunningQuitsAtOnce)
{
    plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (quits, 0);

    closeWindow();
    EXPECT_EQ (quits, 1);
    closeWindow();   // a second request changes nothing
    EXPECT_EQ (quits, 1);
}

TEST_F (AppFixture, ASecondConnectQueuedDuringASearchIsDroppedAndTheInstrumentsPortsStay)
{
    service.plugIn ("Midi Through Port-0", nullptr);
    auto& sim = plugInstrument();
    sim.setSetting (SimulatedZelphoran::lfoRetrig, 1);
    start();
    ASSERT_TRUE (app->isConnected());
    sim.clearReceived();

    // A double click on the lamp: the second CONNECT arrives during the first search.
    int pressed = 0;
    WhenModal second (detectionTitle, [&] { ++pressed; app->actionListenerCallback ("COMI "); });
    app->actionListenerCallback ("COMI ");

    EXPECT_EQ (pressed, 1);
    EXPECT_TRUE (desktop.boxes.empty());
    EXPECT_EQ (identityRequests(), 1);
    ASSERT_TRUE (app->isConnected());
    EXPECT_NE (app->getConnectedInput(), nullptr);
    ASSERT_NE (app->getConnectedOutput(), nullptr);
    EXPECT_EQ (getRequests(), (std::vector<int> { 0x06, 0x08, 0x0a, 0x10, 0x26, 0x0c, 0x0e, 0x12, 0x14 }));

    // The ports handed over are the instrument's: a setting reaches it.
    app->actionListenerCallback ("LFO  0");
    EXPECT_TRUE (FirmwareTest::waitUntil ([&] { return sim.getSetting (SimulatedZelphoran::lfoRetrig) == 0; }, 2000));
}

TEST_F (Quitting, ASettingClickedJustBeforeTheCloseStillReachesTheInstrument)
{
    auto& sim = plugInstrument();
    sim.setSetting (SimulatedZelphoran::lfoRetrig, 0);
    start();
    ASSERT_TRUE (app->isConnected());
    sim.clearReceived();

    // The click waits in the queue when the close comes.
    UiTest::onlyButton (*UiTest::find<GUILFO> (window()))->triggerClick();
    closeWindow();
    EXPECT_EQ (quits, 1);

    EXPECT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::lfoRetrig) == 1; }));

    // A search or an update is not started any more.
    app->actionListenerCallback ("COMI ");
    app->actionListenerCallback ("FIRM ");
    EXPECT_EQ (identityRequests(), 0);
    EXPECT_TRUE (desktop.boxes.empty());
}
