// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware update as a person meets it in the editor: the instrument chosen and no
// other, the question before it, a damaged file refused, and the settings brought back
// whichever program finishes an update that the other one began.

#include "AppFixture.h"
#include "FirmwareTestSupport.h"
#include "cli/ZelphoranTool.h"
#include "firmware/HWUpdater.h"
#include "firmware/LPC23XXUpdater.h"
#include "firmware/PendingBackups.h"
#include "firmware/SettingsBackup.h"

namespace
{
using FirmwareTest::loaderFrames;

class UpdateSafety : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        LPC23XXUpdater::setRebootWaitMs (300);
        ASSERT_TRUE (firmwareFolder.getFile().createDirectory().wasOk());
        image = FirmwareTest::makeImage (10000);
        FirmwareTest::writeFirmwareFile (firmware(), image);
        zelphoranEditorApplication::setFirmwareFileForTesting (firmware());
        // Every question is answered by the test; one it did not foresee is a No, so
        // that a retry box cannot go round for ever.
        desktop.defaultAnswer = false;
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        firmwareFolder.getFile().deleteRecursively();
    }

    /** The firmware file of the program, with its checksum file beside it. */
    juce::File firmware() const { return firmwareFolder.getFile().getChildFile (ZELPHORAN_FIRMWARE_FILE); }

    /** The person's settings, and the other ones that a new firmware starts from. */
    void giveSettings (SimulatedZelphoran& sim)
    {
        sim.setSetting (SimulatedZelphoran::legato, 0);
        sim.setSetting (SimulatedZelphoran::channelIn, 16);
        sim.setSetting (SimulatedZelphoran::velocityCurve, 0);
        sim.resetSettingsOnNewFirmware (true);
        sim.setSetting (SimulatedZelphoran::legato, 1);
        sim.setSetting (SimulatedZelphoran::channelIn, 1);
        sim.setSetting (SimulatedZelphoran::velocityCurve, 1);
    }

    void expectPersonsSettings (SimulatedZelphoran& sim)
    {
        EXPECT_TRUE (sim.waitUntilMessagesTaken (2000));
        EXPECT_EQ (sim.getSetting (SimulatedZelphoran::legato), 1);
        EXPECT_EQ (sim.getSetting (SimulatedZelphoran::channelIn), 1);
        EXPECT_EQ (sim.getSetting (SimulatedZelphoran::velocityCurve), 1);
    }

    /** The command-line tool in this process, on the same MIDI service and folders. */
    int runTool (const juce::StringArray& arguments, std::function<void (const juce::String&)> watch = {})
    {
        ZelphoranTool::Context context;
        context.midi = &service;
        context.programFolder = firmwareFolder.getFile();
        context.out = [&, watch] (const juce::String& t)
        {
            const juce::ScopedLock sl (toolLock);
            toolOut << t;
            if (watch)
                watch (t);
        };
        context.err = [&] (const juce::String& t) { const juce::ScopedLock sl (toolLock); toolOut << t; };
        const int status = ZelphoranTool::run (arguments, context);
        // The tool leaves the system's service and boxes behind it, as a program would.
        MidiService::setCurrent (&service);
        DesktopServices::setCurrent (&desktop);
        return status;
    }

    const juce::TemporaryFile firmwareFolder;
    juce::MemoryBlock image;
    juce::CriticalSection toolLock;
    juce::String toolOut;
};
} // namespace

TEST_F (UpdateSafety, WithTwoZelphoransOnlyTheChosenOneReceivesTheUpdate)
{
    auto& first = plugInstrument();
    first.setRebootDelayMs (200);
    SimulatedZelphoran second (service, "Zelphoran MIDI 2");
    second.setFirmwareVersion (1, 1, 0, 0);
    second.setRebootDelayMs (200);

    // The person chooses the second, then asks for its update.
    desktop.listAnswer = 1;
    start();
    ASSERT_TRUE (app->isConnected());
    ASSERT_EQ (app->getConnectedOutput()->getName(), "Zelphoran MIDI 2");
    ASSERT_EQ (firmwareText(), "1.1.0.0");

    desktop.boxes.clear();
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
            second.restart();
    };
    desktop.answerNext ({ true });
    app->actionListenerCallback ("FIRM ");

    ASSERT_GE (desktop.boxes.size(), 2u) << desktop.titles().joinIntoString (", ");
    EXPECT_EQ (desktop.boxes[0].message.upToFirstOccurrenceOf ("\n", false, false),
               "Update the Zelphoran on \"Zelphoran MIDI 2\" from 1.1.0.0 to 1.0.2.1?");
    EXPECT_TRUE (desktop.boxes[0].message.contains ("this goes back from 1.1.0.0 to 1.0.2.1")) << desktop.boxes[0].message;
    EXPECT_EQ (desktop.titles()[1], "Firmware update: complete");

    // The second got it all; the first not one frame of the loader's.
    EXPECT_EQ (second.getRebootCount(), 1);
    EXPECT_EQ (second.getUploadedImage(), image);
    EXPECT_EQ (first.getRebootCount(), 0);
    EXPECT_EQ (loaderFrames (first), 0);
    EXPECT_TRUE (first.getProtocolViolations().isEmpty() && second.getProtocolViolations().isEmpty());

    // And the editor comes back to the instrument it updated.
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (app->getConnectedOutput()->getName(), "Zelphoran MIDI 2");
    EXPECT_EQ (firmwareText(), "1.0.2.1");
}

TEST_F (UpdateSafety, TheUpdateButtonAsksFirstAndSaysWhatTheUpdateWouldDo)
{
    struct Case
    {
        FirmwareVersion running;
        const char* firstLine;
        const char* plainly;   // the sentence about a same or older version, if any
    };
    const Case cases[] = {
        { { 1, 0, 1, 0 }, "Update the Zelphoran on \"Zelphoran MIDI 1\" from 1.0.1.0 to 1.0.2.1?", nullptr },
        { { 1, 0, 2, 1 }, "Update the Zelphoran on \"Zelphoran MIDI 1\" from 1.0.2.1 to 1.0.2.1?",
          "It already runs 1.0.2.1: this installs the same firmware again." },
        { { 1, 1, 0, 0 }, "Update the Zelphoran on \"Zelphoran MIDI 1\" from 1.1.0.0 to 1.0.2.1?",
          "The file holds an older firmware than the Zelphoran runs: this goes back from 1.1.0.0 to 1.0.2.1." },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.firstLine);
        auto& sim = plugInstrument();
        sim.setFirmwareVersion (c.running[0], c.running[1], c.running[2], c.running[3]);
        start();
        ASSERT_TRUE (app->isConnected());
        desktop.boxes.clear();

        // Cancel, as Escape answers it: nothing goes to the instrument.
        desktop.answerNext ({ false });
        app->actionListenerCallback ("FIRM ");

        ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update"));
        const auto& question = desktop.boxes[0];
        EXPECT_EQ (question.buttons, juce::StringArray ("Update", "Cancel"));
        EXPECT_EQ (question.message.upToFirstOccurrenceOf ("\n", false, false), c.firstLine);
        EXPECT_EQ (c.plainly != nullptr && question.message.contains (c.plainly), c.plainly != nullptr) << question.message;
        EXPECT_FALSE (question.message.contains ("cannot be checked")) << question.message;
        EXPECT_EQ (sim.getRebootCount(), 0);
        EXPECT_EQ (loaderFrames (sim), 0);
        EXPECT_TRUE (app->isConnected());

        app->shutdown();
        app.reset();
        desktop.boxes.clear();
    }
}

TEST_F (UpdateSafety, AFirmwareFileThatIsNotWholeIsRefusedWithItsNameAndNothingIsSent)
{
    // The file cut to its first 1,000 bytes; its checksum file says what it was.
    juce::MemoryBlock whole;
    ASSERT_TRUE (firmware().loadFileAsData (whole));
    ASSERT_TRUE (firmware().replaceWithData (whole.getData(), 1000));

    auto& sim = plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    desktop.boxes.clear();
    app->actionListenerCallback ("FIRM ");

    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update"));
    const auto& box = desktop.boxes[0];
    EXPECT_FALSE (box.okCancel);
    EXPECT_EQ (box.icon, MessageIcon::warning);
    EXPECT_TRUE (box.message.startsWith ("The firmware file \"" + juce::String (ZELPHORAN_FIRMWARE_FILE)
                                         + "\" is damaged or incomplete: its checksum does not match"))
        << box.message;
    EXPECT_TRUE (box.message.contains ("Nothing was sent")) << box.message;
    EXPECT_EQ (sim.getRebootCount(), 0);
    EXPECT_EQ (loaderFrames (sim), 0);
    EXPECT_TRUE (app->isConnected());

    // Under another name and without a checksum file nothing can tell: the question says so.
    const auto renamed = firmware().getSiblingFile ("mine.zfw");
    ASSERT_TRUE (firmware().moveFileTo (renamed));
    zelphoranEditorApplication::setFirmwareFileForTesting (renamed);
    desktop.boxes.clear();
    desktop.answerNext ({ false });
    app->actionListenerCallback ("FIRM ");
    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update"));
    EXPECT_TRUE (desktop.boxes[0].okCancel);
    EXPECT_TRUE (desktop.boxes[0].message.contains ("\"mine.zfw\" cannot be checked: there is no mine.zfw.sha256 beside it"))
        << desktop.boxes[0].message;
    EXPECT_EQ (sim.getRebootCount(), 0);
}

// The firmware tab says what an update would install before anyone clicks: the file's
// version, a file its check refuses, or none at all.
TEST_F (UpdateSafety, TheFirmwareTabNamesTheFilesVersionOrWhyThereIsNone)
{
    plugInstrument();
    start();
    ASSERT_TRUE (app->isConnected());
    EXPECT_EQ (fileFirmwareText(), "1.0.2.1");
    app->shutdown();
    app.reset();

    juce::MemoryBlock whole;
    ASSERT_TRUE (firmware().loadFileAsData (whole));
    ASSERT_TRUE (firmware().replaceWithData (whole.getData(), 1000));
    start();
    EXPECT_EQ (fileFirmwareText(), "damaged file");
    app->shutdown();
    app.reset();

    ASSERT_TRUE (firmware().deleteFile());
    start();
    EXPECT_EQ (fileFirmwareText(), "none found");
}

TEST_F (UpdateSafety, AnUpdateCutShortInTheToolIsFinishedByTheEditorWithTheSettingsPutBack)
{
    auto& sim = plugInstrument();
    sim.setRebootDelayMs (200);
    sim.setAnswerDelayMs (2);
    giveSettings (sim);

    // Ctrl-C as the upload begins.
    const int status = runTool ({ "update", "--yes", "--force" }, [] (const juce::String& t)
    {
        if (t.contains ("Uploading the firmware"))
            QuitRequest::setPending (true);
    });
    QuitRequest::setPending (false);
    ASSERT_EQ (status, ZelphoranTool::interrupted) << toolOut;
    ASSERT_EQ (sim.getMode(), SimulatedZelphoran::Mode::loader);
    ASSERT_FALSE (sim.isUploadComplete());
    const auto pending = PendingBackups::all (SettingsBackup::defaultFolder());
    ASSERT_EQ (pending.size(), 1u);

    // The editor finds it in its loader, finishes the update and puts the settings back.
    desktop.onBox = [&] (const ScriptedDesktopServices::Box& box)
    {
        if (box.title == "Firmware update: complete")
            sim.restart();
    };
    desktop.answerNext ({ true, true });   // finish it; put them back
    start();

    ASSERT_EQ (desktop.titles(), juce::StringArray ("Firmware update", "Firmware update: complete", "Settings after the update"))
        << desktop.titles().joinIntoString (", ");
    EXPECT_TRUE (sim.isUploadComplete());
    const auto& putBack = desktop.boxes[2];
    EXPECT_TRUE (putBack.message.startsWith ("The settings saved before the update that did not end differ")) << putBack.message;
    EXPECT_TRUE (putBack.message.contains ("Envelope legato: on -> off")) << putBack.message;
    EXPECT_TRUE (putBack.message.contains (pending[0].file.getFullPathName())) << putBack.message;
    expectPersonsSettings (sim);
    EXPECT_TRUE (PendingBackups::all (SettingsBackup::defaultFolder()).empty());
}

TEST_F (UpdateSafety, AnUpdateCutShortInTheEditorIsFinishedByTheToolWithTheSettingsPutBack)
{
    auto& sim = plugInstrument();
    sim.setRebootDelayMs (200);
    sim.setAnswerDelayMs (2);
    sim.setAutoRestartAfterUploadMs (100);
    giveSettings (sim);
    start();
    ASSERT_TRUE (app->isConnected());

    // The window closed during the upload, and "Quit" answered.
    bool closed = false;
    struct Closer final : juce::Timer
    {
        std::function<void()> act;
        void timerCallback() override
        {
            if (HWUpdater::mUpdater.IsUpdating())
            {
                stopTimer();
                act();
            }
        }
    } closer;
    closer.act = [&] { closed = true; window().closeButtonPressed(); };
    closer.startTimer (5);
    desktop.answerNext ({ true, true });   // update; quit anyway
    app->actionListenerCallback ("FIRM ");
    ASSERT_TRUE (closed);
    ASSERT_EQ (quits, 1);
    ASSERT_EQ (sim.getMode(), SimulatedZelphoran::Mode::loader);
    ASSERT_FALSE (sim.isUploadComplete());
    app->shutdown();
    app.reset();
    QuitRequest::setPending (false);
    ASSERT_EQ (PendingBackups::all (SettingsBackup::defaultFolder()).size(), 1u);

    // The tool finishes the job, and says that it puts the settings back.
    ASSERT_EQ (runTool ({ "update", "--yes" }), ZelphoranTool::done) << toolOut;
    EXPECT_TRUE (sim.isUploadComplete());
    EXPECT_TRUE (toolOut.contains ("The settings saved before the unfinished update are in ")) << toolOut;
    EXPECT_TRUE (toolOut.contains ("Putting back legato=on (the new firmware set off)")) << toolOut;
    expectPersonsSettings (sim);
    EXPECT_TRUE (PendingBackups::all (SettingsBackup::defaultFolder()).empty());
}
