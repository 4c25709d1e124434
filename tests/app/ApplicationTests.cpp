// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"

#include "FirmwareTestSupport.h"
#include "ScopedEnvironment.h"
#include "firmware/FirmwareLocation.h"
#include "ui/GUIParametersTab.h"

namespace
{
using Bytes = std::vector<unsigned char>;

// Keeps its value from one test to the next, so a test that installs fakeClock sets it before the
// call whose timing it checks.
std::atomic<juce::uint32> fakeNow { 0 };
juce::uint32 fakeClock() { return fakeNow.load(); }

// Gives the newest message the instrument has recorded, or an empty frame when there is none.
// Callers read it straight after the call that sends, because a later message would take its
// place; they index byte 9 directly, so a frame must already have arrived.
Bytes lastFrame (const SimulatedZelphoran& instrument)
{
    auto received = instrument.getReceived();
    return received.empty() ? Bytes() : FirmwareTest::bytesOf (received.back());
}

// Command bytes in the form getRequests() collects them. The order is not ascending: 0x10 and 0x26
// come between 0x0a and 0x0c. All are even and at least 0x06, which is what that filter lets
// through.
const std::vector<int> readOrder { 0x06, 0x08, 0x0a, 0x10, 0x26, 0x0c, 0x0e, 0x12, 0x14 };

} // namespace

// The settings are given to the instrument before start(), because the whole read takes place
// inside it: nothing is pumped afterwards, and the panel must already show every value.
TEST_F (AppFixture, StartUpConnectsShowsTheVersionAndReadsTheNineSettingsInOrder)
{
    auto& sim = plugInstrument();
    // Channel values count from zero: 2 is channel 3, and 16, one past the last channel, stands
    // for All.
    sim.setSetting (SimulatedZelphoran::channelIn, 16);
    sim.setSetting (SimulatedZelphoran::channelOut, 2);
    sim.setSetting (SimulatedZelphoran::audioGateThreshold, 1);
    sim.setSetting (SimulatedZelphoran::lfoRetrig, 1);
    sim.setSetting (SimulatedZelphoran::arpHold, 0);
    sim.setSetting (SimulatedZelphoran::keyboardMode, 2);
    sim.setSetting (SimulatedZelphoran::legato, 1);
    sim.setSetting (SimulatedZelphoran::velocityCurve, 1);
    sim.setSetting (SimulatedZelphoran::aftertouchCurve, 2);

    start();

    EXPECT_TRUE (app->isConnected());
    EXPECT_EQ (connectionText(), "Connected");
    EXPECT_EQ (firmwareText(), "1.0.2.1");
    EXPECT_EQ (getRequests(), readOrder);
    EXPECT_TRUE (desktop.boxes.empty());

    auto& w = window();
    auto* chooser = UiTest::find<GUIMIDIChooser> (w);
    ASSERT_NE (chooser, nullptr);
    // The chooser's two knobs are both plain image buttons, so their bounds tell them apart: this
    // one is the input channel, the one at x 42 the output channel. Moving a knob in the layout
    // means changing the rectangles here too.
    EXPECT_TRUE (shows (UiTest::find<juce::ImageButton> (*chooser, { 168, 16, 66, 65 }),
                        GUIMIDIChooser::knob171_png, GUIMIDIChooser::knob171_pngSize));   // All
    EXPECT_TRUE (shows (UiTest::find<juce::ImageButton> (*chooser, { 42, 17, 66, 65 }),
                        GUIMIDIChooser::knob174_png, GUIMIDIChooser::knob174_pngSize));   // channel 3

    // A missing owner gives a null button, which shows() answers with false, so a control that is
    // not found fails its expectation instead of crashing the test.
    auto lever = [&] (juce::Component* owner) { return owner != nullptr ? UiTest::onlyButton (*owner) : nullptr; };
    EXPECT_TRUE (shows (lever (UiTest::find<GUIInputGain> (w)), GUIInputGain::toggleSwith3_center_png,
                        GUIInputGain::toggleSwith3_center_pngSize));
    EXPECT_TRUE (shows (lever (UiTest::find<GUILFO> (w)), GUILFO::toggleSwith3_high_png, GUILFO::toggleSwith3_high_pngSize));
    EXPECT_TRUE (shows (lever (UiTest::find<GUIArpHold> (w)), GUIArpHold::toggleSwith3_low_png,
                        GUIArpHold::toggleSwith3_low_pngSize));
    EXPECT_TRUE (shows (lever (UiTest::find<GUIVelocitySelector> (w)), GUIVelocitySelector::toggleSwith3_center_png,
                        GUIVelocitySelector::toggleSwith3_center_pngSize));
    // Which way a lever counts is its own affair: aftertouch curve 2 is the low position, while
    // keyboard mode 2 below is shown with the high picture. Do not derive a picture from the
    // number alone.
    EXPECT_TRUE (shows (lever (UiTest::find<GUIAftertouchSelector> (w)), GUIAftertouchSelector::toggleSwith3_low_png,
                        GUIAftertouchSelector::toggleSwith3_low_pngSize));

    auto* keyboard = UiTest::find<GUIKeyboard> (w);
    ASSERT_NE (keyboard, nullptr);
    EXPECT_TRUE (shows (UiTest::find<juce::ImageButton> (*keyboard, { 58, 129, 29, 65 }),
                        GUIKeyboard::toggleSwith3_high_png, GUIKeyboard::toggleSwith3_high_pngSize));
    EXPECT_TRUE (shows (UiTest::find<juce::ImageButton> (*keyboard, { 152, 9, 29, 65 }),
                        GUIKeyboard::toggleSwith3_high_png, GUIKeyboard::toggleSwith3_high_pngSize));
}

TEST_F (AppFixture, WithoutAnInstrumentEverySearchIsFollowedByTheRetryBoxUntilTheUserGivesUp)
{
    // Silent, not unplugged: the instrument still records what reaches it, which is how the
    // searches can be counted.
    plugInstrument().setSilent (true);
    // One answer for each retry box: the first search fails, three retries fail as well, and the
    // fourth box is declined. That makes four question boxes and then the closing warning, five in
    // all.
    desktop.answerNext ({ true, true, true, false });

    start();

    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (identityRequests(), 8);   // four searches of two requests each
    ASSERT_EQ (desktop.boxes.size(), 5u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (desktop.boxes[(size_t) i].okCancel);
        EXPECT_EQ (desktop.boxes[(size_t) i].title, "No instrument found");
        EXPECT_TRUE (desktop.boxes[(size_t) i].message.endsWith ("\n\nDo you want to retry ?"));
    }
    EXPECT_EQ (desktop.boxes[4].message, "Editing is disabled until a valid connection is made.");
    EXPECT_EQ (desktop.boxes[4].icon, MessageIcon::warning);
    EXPECT_EQ (connectionText(), "NOT Connected");
    // With no instrument identified, the read of the settings must not even begin.
    EXPECT_TRUE (getRequests().empty());
}

TEST_F (AppFixture, WithoutAMidiSystemTheRetryBoxSaysWhatIsMissing)
{
    plugInstrument().setSilent (true);
    // The reason given here is woven into the first box's text, where it takes the place of the
    // usual message about no instrument being found.
    service.setMissingSystem ("the ALSA sequencer /dev/snd/seq is missing");
    desktop.answerNext ({ false });

    start();

    EXPECT_FALSE (app->isConnected());
    ASSERT_EQ (desktop.boxes.size(), 2u);
    EXPECT_EQ (desktop.boxes[0].title, "No instrument found");
    EXPECT_EQ (desktop.boxes[0].message, "This computer has no MIDI system: the ALSA sequencer /dev/snd/seq is missing.\n"
                                         "\nDo you want to retry ?");
    EXPECT_EQ (desktop.boxes[1].message, "Editing is disabled until a valid connection is made.");
}

// Covers both ways into a write: a mouse click on a control, and the action message such a control
// sends.
TEST_F (AppFixture, ClicksAndSettingCodesWriteTheInstrument)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());

    UiTest::click (*UiTest::onlyButton (*UiTest::find<GUILFO> (window())));
    // The setting is waited for, since the instrument acts on a message in its own time. The
    // recorded frames further down are read at once, because a message is on record by the time
    // the sending call returns.
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::lfoRetrig) == 1; }));

    auto* chooser = UiTest::find<GUIMIDIChooser> (window());
    UiTest::click (*UiTest::find<juce::ImageButton> (*chooser, { 168, 16, 66, 65 }));
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::channelIn) == 1; }));

    // An action message is a code padded with spaces to five characters, followed by the value:
    // "MIN  " and 16 here, "MOUT " and 300 below.
    app->actionListenerCallback ("MIN  16");
    auto frame = lastFrame (sim);
    ASSERT_EQ (frame.size(), 11u);
    frame[6] = 0;   // the request counter
    // Byte 8 is the command and byte 9 the value, 0x10 for 16. The write command 0x05 is odd,
    // whereas the get requests are even, and the frame has 11 bytes against their 10, so
    // getRequests() never counts a write.
    EXPECT_EQ (frame, (Bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x01, 0x05, 0x10, 0xf7 }));

    app->actionListenerCallback ("MOUT 300");
    // A value too large for its byte is cut down, not refused: 300 - 256 = 44 is sent, and no box
    // appears.
    EXPECT_EQ (lastFrame (sim)[9], 44);
    EXPECT_TRUE (desktop.boxes.empty());
}

// Replaces the clock and the time of the last Active Sensing, so that the age of the signal is
// exact to the millisecond: 300 and 146 pass, 301 does not.
TEST_F (AppFixture, KeepAliveAllows300MsRefuses301AndSurvivesTheCounterWrap)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    // Silence does not count until a first Active Sensing has been heard, so without this wait the
    // limit might not be in force. The instrument's own signal is stopped next, since a real one
    // arriving later would overwrite the times set below.
    ASSERT_TRUE (activeSenseHeard());
    sim.setActiveSensingPeriodMs (0);
    juce::Thread::sleep (50);                  // let an Active Sensing on its way arrive
    Clock::setSource (&fakeClock);

    app->setLastActiveSenseForTesting (1000);
    // 1300 - 1000 = 300 ms, the longest silence still accepted.
    fakeNow = 1300;
    app->actionListenerCallback ("LFO  1");
    EXPECT_EQ (lastFrame (sim)[9], 1);

    app->setLastActiveSenseForTesting (0xffffffffu - 95); // 96 ms before the wrap, now 50 ms after it
    // The last signal is at 0xffffffa0, and the unsigned 32-bit difference 50 - 0xffffffa0 wraps
    // to 146 ms, well inside the limit. The check has to subtract in 32 bits; comparing the two
    // times directly would put the last signal in the future.
    fakeNow = 50;
    app->actionListenerCallback ("LFO  0");
    EXPECT_EQ (lastFrame (sim)[9], 0);
    EXPECT_TRUE (desktop.boxes.empty());

    const auto sent = sim.getReceived().size();
    app->setLastActiveSenseForTesting (1000);
    // 1301 - 1000 = 301 ms, one too many. The unchanged message count shows that the age is
    // checked before anything is sent, so the setting is dropped along with the connection.
    fakeNow = 1301;
    app->actionListenerCallback ("LFO  1");
    EXPECT_EQ (sim.getReceived().size(), sent);
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (connectionText(), "NOT Connected");
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Connection"));
    EXPECT_EQ (desktop.boxes[0].message, "Zelphoran has been disconnected !");

    // Not connected: nothing is sent; a setting says that editing waits for the
    // instrument, a message that is none says nothing.
    app->actionListenerCallback ("LFO  1");
    app->actionListenerCallback ("XXXXX");
    EXPECT_EQ (sim.getReceived().size(), sent);
    // The second title comes from the LFO message; "XXXXX" adds none.
    EXPECT_EQ (desktop.titles(), juce::StringArray ({ "Connection", "Not connected" }));
}

TEST_F (AppFixture, ASettingThatCannotBeSentClosesTheConnectionWithTheDisconnectedBox)
{
    // The instrument's port goes while the Active Sensing is still fresh: only the
    // failed send tells.
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    // Lets the instrument finish with the messages of the start-up before the count is taken, so
    // that the comparison after the failed send starts from a settled state.
    ASSERT_TRUE (sim.waitUntilMessagesTaken (10000));
    const auto sent = sim.getReceived().size();
    // With 0 the very next send to this device fails; -1 further down lifts the failure again.
    service.failSendsAfter (sim.getDeviceId(), 0);

    app->actionListenerCallback ("LFO  1");

    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (connectionText(), "NOT Connected");
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Connection"));
    EXPECT_EQ (desktop.boxes[0].message, "Zelphoran has been disconnected !");
    EXPECT_EQ (sim.getReceived().size(), sent);
    // The failed write is not kept for later: the instrument still has its old value, and after
    // reconnecting the setting has to be sent again.
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::lfoRetrig), 0);

    // Back again, CONNECT makes a connection that writes.
    service.failSendsAfter (sim.getDeviceId(), -1);
    app->actionListenerCallback ("COMI 0");
    ASSERT_TRUE (app->isConnected());
    app->actionListenerCallback ("LFO  1");
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::lfoRetrig) == 1; }));
    // Still the one box from the failed send: connecting again and writing open none.
    EXPECT_EQ (desktop.boxes.size(), 1u);
}

TEST_F (AppFixture, ASettingRightAfterConnectingIsSentBeforeTheFirstActiveSensing)
{
    auto& sim = plugInstrument();
    // A period of 0 means the instrument sends no Active Sensing at all, so the connection never
    // hears a first one. Its silence must then not be held against it, however long ago the
    // connection was made.
    sim.setActiveSensingPeriodMs (0);
    start();
    ASSERT_TRUE (app->isConnected());

    app->actionListenerCallback ("ARP  1");

    EXPECT_TRUE (UiTest::pumpUntil ([&] { return sim.getSetting (SimulatedZelphoran::arpHold) == 1; }));
    EXPECT_TRUE (app->isConnected());
    EXPECT_TRUE (desktop.boxes.empty());
}

// The age of the signal is checked before the code is recognised: at 5400 - 5000 = 400 ms even a
// message that writes nothing uncovers the lost instrument. Unlike the unknown code sent when
// already disconnected, this one does bring up a box.
TEST_F (AppFixture, AnUnknownCodeWithAStaleActiveSensingClosesTheConnection)
{
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (activeSenseHeard());
    sim.setActiveSensingPeriodMs (0);
    juce::Thread::sleep (50);
    Clock::setSource (&fakeClock);
    app->setLastActiveSenseForTesting (5000);
    fakeNow = 5400;

    app->actionListenerCallback ("HELLO");

    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Connection"));
}

TEST_F (AppFixture, AnUnansweredThirdReadStopsTheReadAndClosesTheConnection)
{
    auto& sim = plugInstrument();
    sim.setSetting (SimulatedZelphoran::channelIn, 4);
    sim.setSetting (SimulatedZelphoran::channelOut, 9);
    // 0x0a is the third entry of readOrder, so two reads are answered before the failure.
    sim.ignoreRequest (0x0a);

    start();

    // The unanswered request is made once and not repeated, and the remaining six are not
    // attempted.
    EXPECT_EQ (getRequests(), (std::vector<int> { 0x06, 0x08, 0x0a }));
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (connectionText(), "NOT Connected");
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Update error"));
    EXPECT_EQ (desktop.boxes[0].message, "Unable to communicate with Zelphoran. Closing connection !");

    // What was read before the failure stays on the panel. The picture's number after "knob17" is
    // the channel value plus 2: 4 gives knob176 and 9 gives knob1711, while All, value 16, has
    // knob171.
    auto* chooser = UiTest::find<GUIMIDIChooser> (window());
    EXPECT_TRUE (shows (UiTest::find<juce::ImageButton> (*chooser, { 168, 16, 66, 65 }),
                        GUIMIDIChooser::knob176_png, GUIMIDIChooser::knob176_pngSize));
    EXPECT_TRUE (shows (UiTest::find<juce::ImageButton> (*chooser, { 42, 17, 66, 65 }),
                        GUIMIDIChooser::knob1711_png, GUIMIDIChooser::knob1711_pngSize));
}

TEST (FirmwareVersionRule, OffersTheUpdateForEvery0xAnd100x)
{
    const struct { unsigned char a, b, c, d; bool outdated; } cases[] = {
        { 1, 0, 0, 9, true }, { 0, 9, 9, 9, true }, { 1, 0, 1, 0, false },
        { 1, 0, 2, 1, false }, { 1, 1, 0, 0, false }, { 2, 0, 0, 0, false },
    };
    // The casts in the failure text matter: an unsigned char would be printed as a character, not
    // as a number.
    for (auto c : cases)
        EXPECT_EQ (zelphoranEditorApplication::isFirmwareOutdated (c.a, c.b, c.c, c.d), c.outdated)
            << (int) c.a << "." << (int) c.b << "." << (int) c.c << "." << (int) c.d;
}

// Declining is not a failure: the connection stays open and the version is shown, but the settings
// are not requested from the old firmware.
TEST_F (AppFixture, DecliningTheOfferKeepsTheConnectionWithoutReading)
{
    plugInstrument().setFirmwareVersion (1, 0, 0, 9);
    desktop.answerNext ({ false });

    start();

    EXPECT_TRUE (app->isConnected());
    EXPECT_EQ (firmwareText(), "1.0.0.9");
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware version"));
    EXPECT_EQ (desktop.boxes[0].message,
               "The firmware version is outdated. Would you like to update the firmware to the latest version?");
    EXPECT_TRUE (getRequests().empty());
}

TEST_F (AppFixture, ThePanelHoldsTheInstrumentsValuesFromTheReadUntilTheConnectionCloses)
{
    // Looks the tab up at each call, so it can be used only after start() has made the window.
    const auto holds = [this] { return UiTest::find<GUIParametersTab> (window())->holdsInstrumentValues(); };
    auto& sim = plugInstrument();
    // Begins without a connection, so that the window exists and the timer below can be set up
    // before the read that it watches.
    sim.setSilent (true);
    desktop.answerNext ({false});
    start();
    ASSERT_FALSE (app->isConnected());
    EXPECT_FALSE (holds()); // no instrument: nothing of its shown

    // Dimmed while the settings are read, lit once all nine are.
    sim.setSilent (false);
    // Nine answers at 20 ms each stretch the read to some 180 ms, long enough for a 5 ms timer to
    // look many times.
    sim.setAnswerDelayMs (20);
    // Starts true and is only ever turned false by a look that finds the panel dimmed. If the
    // timer never fired during the read it would stay true, and the expectation below would fail
    // instead of passing unnoticed.
    bool heldDuringTheRead = true;
    const auto requests = getRequests().size();
    struct Look final : juce::Timer
    {
        std::function<void()> look;
        void timerCallback() override { look(); }
    } look;
    look.look = [&]
    {
        // Looks only from the first new request until the ninth is sent; after that the panel may
        // light up at any moment. The timer can fire here only because the read keeps the message
        // loop running while it waits.
        if (getRequests().size() > requests && getRequests().size() < requests + 9)
            heldDuringTheRead = heldDuringTheRead && holds();
    };
    look.startTimer (5);
    app->actionListenerCallback ("COMI ");
    // Must come before the instrument is dropped below: the look calls getRequests(), which uses
    // the instrument without checking for null.
    look.stopTimer();
    ASSERT_TRUE (app->isConnected());
    EXPECT_FALSE (heldDuringTheRead);
    EXPECT_TRUE (holds());

    // The connection gone: dimmed again.
    instrument.reset();
    // No setting is sent here: the application has to notice the loss by itself.
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return !app->isConnected(); }));
    EXPECT_FALSE (holds());
}

// Being connected is not enough to light the panel: only a completed read does, and declining the
// offer skips it.
TEST_F (AppFixture, DecliningTheOfferLeavesThePanelWithoutTheInstrumentsValues)
{
    plugInstrument().setFirmwareVersion (1, 0, 0, 9);
    desktop.answerNext ({false});
    start();
    ASSERT_TRUE (app->isConnected());
    EXPECT_FALSE (UiTest::find<GUIParametersTab> (window())->holdsInstrumentValues());
}

TEST_F (AppFixture, AcceptingTheOfferUpdatesTheInstrumentThenShowsTheSettingsItHolds)
{
    juce::TemporaryFile file (".zfw");
    const auto image = FirmwareTest::makeImage (3000);
    FirmwareTest::writeFirmwareFile (file.getFile(), image);
    // Has to be set before start(), since the offer and the whole update take place inside it.
    zelphoranEditorApplication::setFirmwareFileForTesting (file.getFile());

    // A state folder kept by this test, so that the backup it looks for further down is the only
    // one there.
    const juce::TemporaryFile state;
    ScopedEnvironment environment;
    environment.set ("XDG_STATE_HOME", state.getFile().getFullPathName().toRawUTF8());

    auto& sim = plugInstrument();
    sim.setFirmwareVersion (1, 0, 0, 9);
    sim.setRebootDelayMs (200);
    // The new firmware comes with legato off and the arpeggiator hold off.
    sim.setSetting (SimulatedZelphoran::legato, 0);
    sim.setSetting (SimulatedZelphoran::arpHold, 0);
    // The order matters: the values set before this call are those the new firmware comes with,
    // the two set after it are the user's own, which have to survive the update.
    sim.resetSettingsOnNewFirmware (true);
    sim.setSetting (SimulatedZelphoran::legato, 1);
    sim.setSetting (SimulatedZelphoran::arpHold, 1);

    desktop.answerNext ({ true, true });
    // The user restarts the instrument before closing the completion box.
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
            sim.restart();
    };

    start();

    EXPECT_EQ (desktop.titles(), juce::StringArray ("Firmware version", "Firmware update: complete", "Settings after the update"));
    EXPECT_EQ (sim.getRebootCount(), 1);
    EXPECT_EQ (sim.getUploadedImage(), image);
    EXPECT_TRUE (app->isConnected());
    EXPECT_EQ (firmwareText(), "1.0.2.1");

    // Saved before, offered and put back after, then read into the panel.
    EXPECT_TRUE (desktop.boxes[2].message.contains ("Envelope legato: on -> off")) << desktop.boxes[2].message;
    const auto saved = state.getFile().getChildFile ("zelphoran/backups").findChildFiles (juce::File::findFiles, false, "*.syx");
    ASSERT_EQ (saved.size(), 1);
    // One 11-byte write frame for each of the nine settings, 99 bytes in all, the same length as
    // the frame checked for "MIN  16".
    EXPECT_EQ (saved[0].getSize(), 9 * 11);
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::legato), 1);
    EXPECT_EQ (sim.getSetting (SimulatedZelphoran::arpHold), 1);
    const auto requests = getRequests();
    ASSERT_GE (requests.size(), readOrder.size());
    // The settings are also requested earlier, for the backup, so only the last nine requests are
    // compared. The size check above keeps the iterator from going back past the beginning.
    EXPECT_EQ (std::vector<int> (requests.end() - (long) readOrder.size(), requests.end()), readOrder);
    EXPECT_TRUE (shows (UiTest::onlyButton (*UiTest::find<GUIArpHold> (window())), GUIArpHold::toggleSwith3_high_png,
                        GUIArpHold::toggleSwith3_high_pngSize));
    // The folder now holds the backup, and the temporary file's own clean-up does not remove a
    // directory with contents.
    state.getFile().deleteRecursively();
}

TEST_F (AppFixture, FirmWhileNotConnectedUpdatesAnInstrumentLeftInItsLoader)
{
    juce::TemporaryFile file (".zfw");
    const auto image = FirmwareTest::makeImage (500);
    FirmwareTest::writeFirmwareFile (file.getFile(), image);
    zelphoranEditorApplication::setFirmwareFileForTesting (file.getFile());

    auto& sim = plugInstrument();
    sim.startInLoader();
    // Uses up the only scripted answer. The question that FIRM asks later has none, and the
    // scripted desktop then accepts it.
    desktop.answerNext ({ false });   // the start-up search's offer to finish the update
    start();
    ASSERT_FALSE (app->isConnected());
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update"));

    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
            sim.restart();
    };
    app->actionListenerCallback ("FIRM ");

    // The instrument already waits in its loader, so the update must go straight to the upload
    // without a reboot first.
    EXPECT_EQ (sim.getRebootCount(), 0);
    EXPECT_EQ (sim.getUploadedImage(), image);
    // The button asks first, and says where the instrument is.
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update", "Firmware update", "Firmware update: complete"));
    EXPECT_EQ (desktop.boxes[1].buttons, juce::StringArray ("Update", "Cancel"));
    EXPECT_TRUE (desktop.boxes[1].message.startsWith ("Update the Zelphoran on \"Zelphoran MIDI 1\", which waits in its "
                                                      "firmware loader, to "))
        << desktop.boxes[1].message;
    EXPECT_TRUE (app->isConnected());
}

TEST_F (AppFixture, FirmWithTheFileMissingSaysSoCreatesNothingAndSearchesAgain)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // The folder exists and the file does not, so the box has a real place to name and the test
    // can tell whether the search for the file creates it.
    const auto missing = folder.getFile().getChildFile (ZELPHORAN_FIRMWARE_FILE);
    zelphoranEditorApplication::setFirmwareFileForTesting (missing);

    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    const int searches = identityRequests();

    app->actionListenerCallback ("FIRM ");

    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware file missing"));
    EXPECT_EQ (desktop.boxes[0].icon, MessageIcon::warning);
    EXPECT_TRUE (desktop.boxes[0].message.contains (ZELPHORAN_FIRMWARE_FILE));
    EXPECT_TRUE (desktop.boxes[0].message.contains (folder.getFile().getFullPathName()));
    EXPECT_FALSE (missing.exists());
    EXPECT_EQ (identityRequests(), searches + 1);   // only the new search, no update detection
    EXPECT_EQ (sim.getRebootCount(), 0);
    EXPECT_TRUE (app->isConnected());
    folder.getFile().deleteRecursively();
}

/** An installed editor with no firmware file in any folder it looks in: empty
    folders of its own for the program, the XDG data folders and the remembered state. */
class AppWithoutFirmware : public AppFixture
{
protected:
    // The base goes first because it also sets XDG_STATE_HOME; the value set at the end here has
    // to be the one in force. Only the program folder "bin" is created, the others are just names
    // under the root.
    void SetUp() override
    {
        AppFixture::SetUp();
        root = juce::File::createTempFile ("installed");
        ASSERT_TRUE (root.getChildFile ("bin").createDirectory());
        zelphoranEditorApplication::setProgramFolderForTesting (root.getChildFile ("bin"));
        env.set ("XDG_DATA_HOME", path ("data-home"));
        env.set ("XDG_DATA_DIRS", (juce::String (path ("local")) + ":" + path ("usr")).toRawUTF8());
        env.set ("XDG_STATE_HOME", path ("state"));
    }

    // The base shuts the application down first, so nothing is using the folders when they are
    // deleted.
    void TearDown() override
    {
        AppFixture::TearDown();
        root.deleteRecursively();
    }

    // Returns a pointer into a string kept in held, so it stays valid after the call. Adding
    // further paths does not disturb it: the array may move its strings, but their text stays
    // where it is on the heap.
    const char* path (const char* sub)
    {
        held.add (root.getChildFile (sub).getFullPathName());
        return held[held.size() - 1].toRawUTF8();
    }

    juce::File root;
    juce::StringArray held;
    ScopedEnvironment env;
};

TEST_F (AppWithoutFirmware, TheMissingBoxNamesEveryFolderAndTheChosenFileIsUsedAndRemembered)
{
    const auto image = FirmwareTest::makeImage (600);
    // Downloads is none of the folders searched, so this file can be reached only through the
    // chooser, or afterwards by being remembered.
    const auto chosen = root.getChildFile ("Downloads/firmware 1.0.2.1.zfw");
    ASSERT_TRUE (chosen.getParentDirectory().createDirectory());
    FirmwareTest::writeFirmwareFile (chosen, image);
    desktop.fileToChoose = chosen;

    auto& sim = plugInstrument();
    sim.setRebootDelayMs (200);
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
            sim.restart();
    };
    start();
    ASSERT_TRUE (app->isConnected());

    app->actionListenerCallback ("FIRM ");

    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware file missing", "Firmware update", "Firmware update: complete"));
    const auto& box = desktop.boxes[0];
    EXPECT_TRUE (box.okCancel);
    EXPECT_EQ (box.icon, MessageIcon::warning);
    EXPECT_TRUE (box.message.contains (ZELPHORAN_FIRMWARE_FILE)) << box.message;
    // The program folder is searched directly, the data folders in their "zelphoran" subfolder.
    // The last two come from the colon-separated XDG_DATA_DIRS, each of which must be named.
    for (auto sub : { "bin", "data-home/zelphoran", "local/zelphoran", "usr/zelphoran" })
        EXPECT_TRUE (box.message.contains ("\"" + root.getChildFile (sub).getFullPathName() + "\"")) << sub << ": " << box.message;
    EXPECT_EQ (desktop.fileChoosers, juce::StringArray ("Choose the firmware file"));
    EXPECT_EQ (sim.getUploadedImage(), image);
    EXPECT_TRUE (app->isConnected());

    // The next update takes the remembered file without asking.
    app->actionListenerCallback ("FIRM ");
    EXPECT_EQ (desktop.titles(), juce::StringArray ("Firmware file missing", "Firmware update", "Firmware update: complete",
                                                    "Firmware update", "Firmware update: complete"));
    EXPECT_EQ (desktop.fileChoosers.size(), 1);
    // One reboot into the loader for each of the two updates.
    EXPECT_EQ (sim.getRebootCount(), 2);
}

// Cancel in the box; or OK, then the chooser cancelled.
class AppWithoutFirmwareNotChosen : public AppWithoutFirmware,
                                    public ::testing::WithParamInterface<bool>
{
};

// Both ways of backing out must end alike; only the number of choosers opened differs. With OK the
// chooser does open, but fileToChoose was left unset, which counts as cancelling it.
TEST_P (AppWithoutFirmwareNotChosen, UpdatesNothingRemembersNothingAndSearchesAgain)
{
    const bool ok = GetParam();
    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    const int searches = identityRequests();

    desktop.answerNext ({ ok });
    app->actionListenerCallback ("FIRM ");

    EXPECT_EQ (desktop.titles(), juce::StringArray ("Firmware file missing"));
    EXPECT_EQ (desktop.fileChoosers.size(), ok ? 1 : 0);
    EXPECT_EQ (identityRequests(), searches + 1);   // only the new search
    EXPECT_EQ (sim.getRebootCount(), 0);
    EXPECT_TRUE (app->isConnected());
    // An empty File means nothing is remembered, so the next update would ask again.
    EXPECT_EQ (FirmwareLocation::rememberedFile(), juce::File());
}

INSTANTIATE_TEST_SUITE_P (CancelOrNoFile, AppWithoutFirmwareNotChosen, ::testing::Bool());

TEST_F (AppFixture, ConnectPressedDuringTheSettingsReadIsIgnored)
{
    auto& sim = plugInstrument();
    // At 40 ms an answer the read takes at least 360 ms, which leaves the 1 ms timer ample time to
    // catch the moment when exactly three requests are out.
    sim.setAnswerDelayMs (40);
    sim.setSetting (SimulatedZelphoran::aftertouchCurve, 2);

    // CONNECT arrives while the third setting is being read.
    struct PressConnect final : juce::Timer
    {
        std::function<bool()> due;
        std::function<void()> press;
        void timerCallback() override
        {
            if (due())
            {
                // Stopped before the press: if the press ran the message loop, the timer could
                // fire again with the count still at three and press a second time. It also leaves
                // the stopped timer as the proof that the press happened.
                stopTimer();
                press();
            }
        }
    } connect;
    // The timer is started before start() has made the application, hence the null check. The
    // connection already counts as open while the settings are being read.
    connect.due = [&] { return app != nullptr && app->isConnected() && getRequests().size() == 3; };
    connect.press = [&] { app->actionListenerCallback ("COMI "); };
    connect.startTimer (1);
    start();

    EXPECT_FALSE (connect.isTimerRunning());   // it was pressed
    EXPECT_TRUE (desktop.boxes.empty());
    EXPECT_TRUE (app->isConnected());
    EXPECT_EQ (connectionText(), "Connected");

    // One search, one whole read: the CONNECT that came in during it was dropped.
    EXPECT_EQ (identityRequests(), 1);
    EXPECT_EQ (getRequests(), readOrder);
    EXPECT_TRUE (shows (UiTest::onlyButton (*UiTest::find<GUIAftertouchSelector> (window())),
                        GUIAftertouchSelector::toggleSwith3_low_png, GUIAftertouchSelector::toggleSwith3_low_pngSize));
}

TEST_F (AppFixture, ClosingTheWindowQuitsAndShutdownClosesTheConnection)
{
    plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    ASSERT_EQ (service.getNumOpenInputs(), 1);

    window().closeButtonPressed();
    // The quit goes to the fixture's handler, which only counts it, so the application is still
    // there to be shut down by hand.
    EXPECT_EQ (quits, 1);

    // TearDown() calls shutdown() once more, so it has to bear being called twice. The window must
    // outlive it as well, since the connection text is read from it afterwards.
    app->shutdown();
    EXPECT_FALSE (app->isConnected());
    EXPECT_EQ (service.getNumOpenInputs(), 0);
    EXPECT_EQ (service.getNumOpenOutputs(), 0);
    EXPECT_EQ (connectionText(), "NOT Connected");
}

TEST_F (AppFixture, APortHeldByAnotherProgramIsNamedInTheRetryBoxAndTheRetryFindsItOnceLetGo)
{
    auto& sim = plugInstrument();
    service.holdInAnotherProgram (sim.getDeviceId(), true);
    desktop.answerNext ({ true });   // retry, once the person has closed the other program
    // Runs while the box is open, so the port is free again before the accepted retry searches.
    desktop.onBox = [&] (const ScriptedDesktopServices::Box&) { service.holdInAnotherProgram (sim.getDeviceId(), false); };

    start();

    ASSERT_TRUE (app->isConnected());
    ASSERT_EQ (desktop.titles(), juce::StringArray ("No instrument found"));
    const auto& text = desktop.boxes[0].message;
    EXPECT_TRUE (text.startsWith ("The software was not able to find a Zelphoran connected to the computer.\n")) << text;
    // The paragraph about the port stands between the general message and the question, and it
    // names the port so that the user knows which one to free.
    EXPECT_TRUE (text.contains ("\n\nThe MIDI port \"Zelphoran MIDI 1\" is in use by another program: close that program, "
                                "or choose another MIDI port in it, to free the port.\n\nDo you want to retry ?")) << text;
}
