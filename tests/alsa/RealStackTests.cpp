// SPDX-License-Identifier: GPL-3.0-or-later
// The tool over Linux's own MIDI stack: JUCE's ALSA code, the kernel's sequencer, and
// zelphoran-instrument behind a virtual raw-MIDI card (snd-virmidi), as a USB instrument
// is bridged into the sequencer. These tests need that stack: ctest runs them inside a
// throw-away virtual machine (scripts/alsa-vm.sh), and they fail anywhere else.
//
// The same tests drive the Windows programs under Wine, whose MIDI driver speaks to the
// same sequencer through Windows' own MIDI service (WinMM), when ZELPHORAN_WINDOWS_PROGRAMS
// names their folder (tests/windows/wine-alsa.sh). Tests named "...UnderWine" are for
// that run alone.

#include "DesktopTestSupport.h"
#include "midi/SystemMidiService.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
const juce::File programs = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

/** The folder of the Windows programs under test, or none when the Linux ones are. */
juce::File windowsPrograms()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZELPHORAN_WINDOWS_PROGRAMS", {});
    return folder.isEmpty() ? juce::File() : juce::File (folder);
}

/** Options that make the instrument a device plugged in while the programs run: a
    sequencer client of its own, whose port comes and goes with it, as a USB
    instrument's does. Wine's MIDI driver reads the list of devices once, when a
    program starts, and never sees one come or go: for the Windows programs the
    instrument stays behind the virtual card's port, which is there from the start,
    and only its program starts and ends. */
juce::StringArray pluggedInLater()
{
    if (windowsPrograms() != juce::File())
        return {};
    return { "--seq", "Zelphoran USB" };
}

/** The command that starts one of the programs under test (by its Linux name). */
juce::StringArray programCommand (const juce::String& name)
{
    const auto windows = windowsPrograms();
    if (windows == juce::File())
        return { programs.getChildFile (name).getFullPathName() };
    return { ZELPHORAN_WINE_RUN, windows.getChildFile (name + ".exe").getFullPathName() };
}

/** A program running with its standard output and error in files; killed when this goes. */
class Process
{
public:
    Process (const juce::StringArray& command, const juce::File& folder, const juce::String& name)
        : outFile (folder.getChildFile (name + ".out")), errFile (folder.getChildFile (name + ".err"))
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        std::vector<std::string> words;
        for (auto& c : command)
            words.push_back (c.toStdString());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back (w.data());
        argv.push_back (nullptr);

        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~Process()
    {
        if (pid > 0 && status < 0)
        {
            ::kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }

    /** Waits until the standard output holds the text (or the program ended, or time ran out). */
    bool waitForOutput (const juce::String& text, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (out().contains (text))
                return true;
            if (hasEnded())
                return out().contains (text);
            juce::Thread::sleep (20);
        }
        return false;
    }

    void signal (int number) { ::kill (pid, number); }
    int getPid() const { return (int) pid; }

    /** Waits until it ended; false if it still runs after timeoutMs. */
    bool waitForExit (int timeoutMs)
    {
        return DesktopTest::waitUntil ([this] { return hasEnded(); }, timeoutMs);
    }

    /** Waits for the end: the exit status, 128 + the signal, -1 if it could not start. */
    int wait()
    {
        if (pid <= 0)
            return -1;
        if (status < 0)
        {
            int raw = 0;
            waitpid (pid, &raw, 0);
            status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
        }
        return status;
    }

    juce::String out() const { return outFile.loadFileAsString(); }
    juce::String err() const { return errFile.loadFileAsString(); }

private:
    bool hasEnded()
    {
        int raw = 0;
        if (status < 0 && waitpid (pid, &raw, WNOHANG) == pid)
            status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
        return status >= 0;
    }

    juce::File outFile, errFile;
    pid_t pid = -1;
    int status = -1;
};

/** Answers the box with this title with a key (Return unless said otherwise: Escape
    cancels), pressed again if the box had not taken the keyboard yet, as a person would;
    false if the box never went. */
bool pressReturnOn (const juce::String& title, int pid, const juce::String& key = "Return")
{
    const auto box = DesktopTest::findWindow (title, 120000, pid);
    if (box.isEmpty())
        return false;
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        DesktopTest::run ({ "xdotool", "windowactivate", "--sync", box, "key", "--clearmodifiers", key });
        // Gone, or another box of the same title in its place.
        if (DesktopTest::waitUntil ([&] { return DesktopTest::findWindow (title, 0, pid) != box; }, 2000))
            return true;
    }
    return false;
}

/** A folder of the test's own, the instrument behind the virtual card, and the tool. */
class RealStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::File ("/dev/snd/seq").exists()) << "these tests need ALSA's sequencer: run them with scripts/alsa-vm.sh";
        ASSERT_TRUE (juce::File ("/dev/snd/midiC0D0").exists()) << "no virtual raw-MIDI card (snd-virmidi)";
        ASSERT_TRUE (folder.getFile().createDirectory());
    }

    void TearDown() override
    {
        instrument.reset();
        folder.getFile().deleteRecursively();
    }

    /** Starts the instrument (on the card's raw device unless the options say --seq) and
        waits until it listens. */
    void startInstrument (const juce::StringArray& options = {})
    {
        juce::StringArray command { programs.getChildFile ("zelphoran-instrument").getFullPathName() };
        if (! options.contains ("--seq"))
            command.addArray ({ "--rawmidi", "hw:0,0" });
        command.addArray (options);
        instrument = std::make_unique<Process> (command, folder.getFile(), "instrument");
        ASSERT_TRUE (instrument->started());
        ASSERT_TRUE (instrument->waitForOutput ("ready: ")) << instrument->out() << instrument->err();
    }

    std::unique_ptr<Process> startTool (const juce::StringArray& arguments)
    {
        auto command = programCommand ("zelphoran");
        command.addArray (arguments);
        return std::make_unique<Process> (command, folder.getFile(), "tool");
    }

    struct Result
    {
        int status;
        juce::String out, err;
    };

    Result tool (const juce::String& commandLine)
    {
        auto process = startTool (juce::StringArray::fromTokens (commandLine, " ", "\""));
        const int status = process->wait();
        return { status, process->out(), process->err() };
    }

    juce::String instrumentLog() const { return instrument != nullptr ? instrument->out() : juce::String(); }

    /** Closes the editor's main window through the window manager, as a person does:
        it must end with status 0. */
    static void closeEditor (Process& editor, const juce::String& window)
    {
        ASSERT_TRUE (DesktopTest::closeWithWindowManager (window));
        ASSERT_TRUE (editor.waitForExit (30000));
        EXPECT_EQ (editor.wait(), 0) << editor.err();
    }

    /** Where the instrument writes the image it received. */
    juce::File uploadedImage() const { return folder.getFile().getChildFile ("uploaded.bin"); }

    /** A hot-plugged instrument (a sequencer client of its own) that keeps its state
        across runs and writes the image it receives, quick to reboot. */
    juce::StringArray hotPluggedOptions() const
    {
        return { "--seq", "Zelphoran USB", "--state", folder.getFile().getChildFile ("instrument.json").getFullPathName(),
                 "--image", uploadedImage().getFullPathName(), "--reboot-delay", "300" };
    }

    /** The demo image arrived byte for byte, and the loader saw no fault of the computer's. */
    void expectTheImageArrivedWhole()
    {
        juce::MemoryBlock expected, uploaded;
        ASSERT_TRUE (juce::File (ZELPHORAN_DEMO_IMAGE).loadFileAsData (expected));
        ASSERT_TRUE (uploadedImage().loadFileAsData (uploaded));
        EXPECT_TRUE (uploaded == expected) << uploaded.getSize() << " bytes uploaded, " << expected.getSize() << " expected";
        EXPECT_FALSE (instrumentLog().contains ("protocol violation")) << instrumentLog();
    }

    juce::TemporaryFile folder;
    std::unique_ptr<Process> instrument;
};
} // namespace

TEST_F (RealStack, ListShowsThePortsByTheirAlsaNames)
{
    const auto r = tool ("list");
    ASSERT_EQ (r.status, 0) << r.err;
    const auto inputs = r.out.fromFirstOccurrenceOf ("inputs:\n", false, false).upToFirstOccurrenceOf ("outputs:", false, false);
    const auto outputs = r.out.fromFirstOccurrenceOf ("outputs:\n", false, false);
    for (auto* name : { "Midi Through Port-0", "VirMIDI 0-0" })
    {
        EXPECT_TRUE (inputs.contains (name)) << r.out;
        EXPECT_TRUE (outputs.contains (name)) << r.out;
    }
    EXPECT_TRUE (r.err.isEmpty()) << r.err;
}

TEST_F (RealStack, TheIdentityRequestEchoedByMidiThroughIsNoAnswer)
{
    // Nobody plays the instrument: the only thing that comes back is Midi Through's echo.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto r = tool ("detect");
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    EXPECT_EQ (r.status, 1) << r.out;
    EXPECT_EQ (r.err, "zelphoran: no Zelphoran answered on the MIDI ports\n");
    EXPECT_FALSE (r.out.contains ("found")) << r.out;
    std::printf ("a detect with no instrument over the real stack took %.2f s\n", seconds);
}

TEST_F (RealStack, DetectGetSetBackupRestoreOverTheSequencer)
{
    startInstrument ({ "--firmware", "1.0.2.1" });

    auto r = tool ("detect");
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_TRUE (r.out.contains ("input:    VirMIDI 0-0") && r.out.contains ("output:   VirMIDI 0-0")) << r.out;
    EXPECT_TRUE (r.out.contains ("firmware: 1.0.2.1")) << r.out;

    r = tool ("set legato=on midi-in=5 velocity-curve=exponential");
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_TRUE (instrumentLog().contains ("stored legato=on") && instrumentLog().contains ("stored midi-in=5"))
        << instrumentLog();

    r = tool ("get legato midi-in velocity-curve");
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_EQ (r.out, "legato=on\nmidi-in=5\nvelocity-curve=exponential\n");   // in the order asked

    const auto backup = folder.getFile().getChildFile ("mine.syx");
    r = tool ("backup " + backup.getFullPathName());
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_EQ (backup.getSize(), 9 * 11);

    ASSERT_EQ (tool ("set legato=off midi-in=all").status, 0);
    r = tool ("restore " + backup.getFullPathName());
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_TRUE (r.out.contains ("legato=on\n") && r.out.contains ("midi-in=5\n")) << r.out;
    EXPECT_FALSE (instrumentLog().contains ("dropped")) << instrumentLog();
}

/** The SysEx lines of a monitor's output that start as the instrument's long ones do. */
juce::StringArray longSysexLines (const juce::String& monitorOutput)
{
    juce::StringArray lines;
    for (auto& line : juce::StringArray::fromLines (monitorOutput))
        if (line.startsWith ("SysEx F0 7D"))
            lines.add (line);
    return lines;
}

/** The instrument's long SysEx of this length, as the monitor prints it. */
juce::String longSysexText (int length)
{
    std::vector<juce::uint8> bytes { 0xf0, 0x7d };
    for (int i = 0; i < length - 3; ++i)
        bytes.push_back ((juce::uint8) (i & 0x7f));
    bytes.push_back (0xf7);
    return "SysEx " + juce::String::toHexString (bytes.data(), (int) bytes.size()).toUpperCase();
}

TEST_F (RealStack, ALongSysexFromTheInstrumentReachesTheMonitorWhole)
{
    for (auto* link : { "--rawmidi", "--seq" })
    {
        SCOPED_TRACE (link);
        startInstrument (juce::String (link) == "--seq" ? juce::StringArray { "--seq", "Zelphoran USB" } : juce::StringArray());
        auto monitor = startTool ({ "monitor" });
        ASSERT_TRUE (monitor->waitForOutput ("Listening to ")) << monitor->out() << monitor->err();

        instrument->signal (SIGUSR1);
        ASSERT_TRUE (instrument->waitForOutput ("sent a SysEx of 4096 bytes")) << instrumentLog();
        ASSERT_TRUE (monitor->waitForOutput (" F7\n")) << monitor->out().substring (0, 2000);
        monitor->signal (SIGINT);
        EXPECT_EQ (monitor->wait(), 0) << monitor->err();

        // One line for one message: every byte there, in order (the monitor prints it in hex).
        const auto lines = longSysexLines (monitor->out());
        ASSERT_EQ (lines.size(), 1) << monitor->out().substring (0, 2000);
        const auto expectedText = longSysexText (4096);
        EXPECT_TRUE (lines[0] == expectedText) << lines[0].length() << " characters, " << expectedText.length() << " expected";

        instrument->signal (SIGTERM);
        EXPECT_EQ (instrument->wait(), 0);
    }
}

TEST_F (RealStack, ASysexLongerThanWindowsMidiInputBuffersArrivesWholeOrNotAtAllUnderWine)
{
    ASSERT_NE (windowsPrograms(), juce::File()) << "a test of the Windows programs (tests/windows/wine-alsa.sh)";
    // JUCE gives Windows' MIDI service 32 buffers of 256 bytes for SysEx, and joins them
    // again: 8 KB in flight. Longer messages, sent at once as a virtual card sends them,
    // find every buffer full. Whatever the service then does with the rest, the monitor
    // shows a message whole or not at all, never with a piece missing.
    for (int length : { 8192, 16384, 65536 })
    {
        SCOPED_TRACE (length);
        startInstrument ({ "--long-sysex", juce::String (length) });
        auto monitor = startTool ({ "monitor" });
        ASSERT_TRUE (monitor->waitForOutput ("Listening to ")) << monitor->out() << monitor->err();

        instrument->signal (SIGUSR1);
        ASSERT_TRUE (instrument->waitForOutput ("sent a SysEx of " + juce::String (length) + " bytes")) << instrumentLog();
        monitor->waitForOutput (" F7\n", 15000);
        instrument->signal (SIGTERM);
        EXPECT_EQ (instrument->wait(), 0);
        monitor->signal (SIGINT);
        EXPECT_EQ (monitor->wait(), 0) << monitor->err();

        const auto lines = longSysexLines (monitor->out());
        EXPECT_LE (lines.size(), 1) << monitor->out().substring (0, 2000);
        for (auto& line : lines)
            EXPECT_TRUE (line == longSysexText (length)) << "passed on cut: " << (line.length() - 6 + 1) / 3 << " bytes of " << length;
        const bool told = monitor->out().contains ("SysEx cut by the system's MIDI service after ");
        EXPECT_TRUE (! lines.isEmpty() || told) << "neither shown nor told: " << monitor->out().substring (0, 2000);
        std::printf ("a SysEx of %d bytes under Wine: %s\n", length,
                     lines.isEmpty() ? (told ? "dropped, and the monitor said so" : "lost") : "arrived whole");
    }
}

TEST_F (RealStack, TheUpdateTimeOfTheWindowsToolBesideTheLinuxOneUnderWine)
{
    ASSERT_NE (windowsPrograms(), juce::File()) << "a test of the Windows programs (tests/windows/wine-alsa.sh)";
    // The same whole update, one after the other on this machine: the Linux tool, then
    // the Windows one under Wine.
    double seconds[2] {};
    for (int windows = 0; windows < 2; ++windows)
    {
        SCOPED_TRACE (windows ? "Windows" : "Linux");
        uploadedImage().deleteFile();
        startInstrument ({ "--firmware", "1.0.0.9", "--image", uploadedImage().getFullPathName() });
        auto command = windows ? programCommand ("zelphoran") : juce::StringArray { programs.getChildFile ("zelphoran").getFullPathName() };
        command.addArray ({ "update", "--yes" });

        const auto start = juce::Time::getMillisecondCounterHiRes();
        Process update (command, folder.getFile(), "update");
        EXPECT_EQ (update.wait(), 0) << update.out() << update.err();
        seconds[windows] = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        ASSERT_TRUE (instrument->waitForOutput ("upload complete")) << instrumentLog();
        expectTheImageArrivedWhole();

        instrument->signal (SIGTERM);
        EXPECT_EQ (instrument->wait(), 0);
    }
    std::printf ("a whole update over the real stack: Linux %.1f s, Windows under Wine %.1f s (%.2f times)\n",
                 seconds[0], seconds[1], seconds[1] / seconds[0]);
}

TEST_F (RealStack, AnUpdateArrivesByteForByteAndAnInterruptedOneIsFinishedByTheNext)
{
    const auto image = uploadedImage();
    startInstrument ({ "--firmware", "1.0.0.9", "--image", image.getFullPathName() });

    // Ctrl-C during the upload: the instrument is left in its loader.
    {
        auto update = startTool ({ "update", "--yes" });
        ASSERT_TRUE (update->waitForOutput ("10%", 120000)) << update->out() << update->err();
        update->signal (SIGINT);
        EXPECT_EQ (update->wait(), 130) << update->err();
        EXPECT_TRUE (update->err().contains ("waits in its firmware loader")) << update->err();
    }
    ASSERT_TRUE (instrument->waitForOutput ("now in its firmware loader"));
    EXPECT_TRUE (tool ("detect").out.contains ("running:  its firmware loader"));

    const auto r = tool ("update --yes");
    EXPECT_EQ (r.status, 0) << r.out << r.err;
    EXPECT_TRUE (r.out.contains ("100%")) << r.out;
    ASSERT_TRUE (instrument->waitForOutput ("upload complete")) << instrumentLog();

    expectTheImageArrivedWhole();
    EXPECT_FALSE (instrumentLog().contains ("dropped")) << instrumentLog();

    ASSERT_TRUE (instrument->waitForOutput ("now running its firmware 1.0.2.1"));
    EXPECT_TRUE (tool ("detect").out.contains ("firmware: 1.0.2.1"));
}

TEST_F (RealStack, AnInstrumentThatGoesDuringTheUploadEndsItWithAnErrorAndTheNextUpdateFinishesTheJob)
{
    // A sequencer client of its own: its port comes and goes with it, and with each reboot,
    // as a USB instrument's does.
    const auto image = uploadedImage();
    const auto options = hotPluggedOptions();
    auto outdated = options;
    outdated.addArray ({ "--firmware", "1.0.0.9" });
    startInstrument (outdated);
    EXPECT_TRUE (tool ("list").out.contains ("Zelphoran USB"));

    {
        auto update = startTool ({ "update", "--yes" });
        ASSERT_TRUE (update->waitForOutput ("20%", 120000)) << update->out() << update->err();
        ASSERT_TRUE (instrumentLog().contains ("port Zelphoran USB back")) << instrumentLog();
        instrument->signal (SIGTERM);   // unplugged: it keeps its state, in its loader
        EXPECT_EQ (instrument->wait(), 0);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (update->wait(), 1) << update->out() << update->err();
        std::printf ("the tool gave up %.2f s after the instrument went\n",
                     (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        EXPECT_TRUE (update->err().startsWith ("zelphoran: ")) << update->err();
        EXPECT_FALSE (update->out().contains ("complete")) << update->out();
        EXPECT_FALSE (image.exists());
    }

    // Plugged in again it comes up in its loader, and the next update finishes the job.
    startInstrument (options);
    EXPECT_TRUE (instrumentLog().contains ("ready: the Zelphoran, in its firmware loader")) << instrumentLog();
    const auto r = tool ("update --yes");
    EXPECT_EQ (r.status, 0) << r.out << r.err;
    ASSERT_TRUE (instrument->waitForOutput ("upload complete")) << instrumentLog();

    expectTheImageArrivedWhole();
}

TEST_F (RealStack, TheEditorFindsTheInstrumentReadsTheNineSettingsAndALeverReachesIt)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";
    startInstrument();

    // The application itself, on the system's MIDI service: it finds the instrument
    // behind its progress window and reads the nine settings, the last being the
    // aftertouch curve (request 14).
    Process editor (programCommand ("ZelphoranConnection"), folder.getFile(), "editor");
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (instrument->waitForOutput (" 00 14 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();
    const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
    ASSERT_TRUE (window.isNotEmpty()) << editor.out() << editor.err();
    ASSERT_TRUE (DesktopTest::waitUntil ([&]
    {
        return instrumentLog().fromLastOccurrenceOf (" 00 14 F7\n", false, false).contains (" 01 13 ")
            && DesktopTest::findWindow ("Checking connection with Zelphoran synthesizer", 0).isEmpty();
    }, 60000)) << instrumentLog();

    // A click on the LFO key retrigger lever (off -> on) reaches the instrument.
    DesktopTest::clickInWindow (window, 439 + 14, 30 + 106 + 32);
    EXPECT_TRUE (instrument->waitForOutput ("stored lfo-retrigger=on")) << instrumentLog();

    closeEditor (editor, window);
    EXPECT_FALSE (editor.err().contains ("ALSA lib")) << editor.err();
}

TEST_F (RealStack, TheEditorStartedBeforeTheInstrumentFindsItWhenAskedToRetry)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";

    Process editor (programCommand ("ZelphoranConnection"), folder.getFile(), "editor");
    ASSERT_TRUE (editor.started());
    const auto box = DesktopTest::findWindow ("No instrument found", 120000, editor.getPid());
    ASSERT_TRUE (box.isNotEmpty()) << editor.out() << editor.err();

    // Plugged in now (switched on, under Wine); the retry box answered with Return.
    startInstrument (pluggedInLater());
    ASSERT_TRUE (pressReturnOn ("No instrument found", editor.getPid()));

    ASSERT_TRUE (instrument->waitForOutput (" 00 14 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();
    EXPECT_TRUE (DesktopTest::findWindow ("No instrument found", 0).isEmpty());

    const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
    ASSERT_TRUE (window.isNotEmpty());
    closeEditor (editor, window);
}

TEST_F (RealStack, TheEditorSeesTheInstrumentGoAndShowsItsSettingsAgainWhenItComesBackWithNoInput)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";
    ASSERT_EQ (windowsPrograms(), juce::File())
        << "Wine's MIDI driver sees no port come or go and passes no Active Sensing on: "
           "...WhenAskedUnderWine tests what the Windows editor can see there";
    startInstrument ({ "--seq", "Zelphoran USB" });

    Process editor (programCommand ("ZelphoranConnection"), folder.getFile(), "editor");
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (instrument->waitForOutput (" 00 14 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();
    const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
    ASSERT_TRUE (window.isNotEmpty()) << editor.out() << editor.err();

    // The instrument's program ends: its sequencer port leaves the list, and the editor
    // says so by itself.
    instrument.reset();
    EXPECT_TRUE (DesktopTest::findWindow ("Connection", 60000, editor.getPid()).isNotEmpty()) << editor.out() << editor.err();

    // It starts again, and the editor reads its nine settings with no key pressed; the
    // box about the loss is gone with it.
    startInstrument ({ "--seq", "Zelphoran USB" });
    ASSERT_TRUE (instrument->waitForOutput (" 00 14 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();
    EXPECT_TRUE (DesktopTest::waitUntil ([] { return DesktopTest::findWindow ("Connection", 0).isEmpty(); }, 30000));

    closeEditor (editor, window);
}

TEST_F (RealStack, AnInstrumentThatGoesDuringTheSettingsReadEndsGetWithAnErrorAndNoValues)
{
    // Slow answers, so that the nine reads take long enough to unplug it in the middle.
    startInstrument ({ "--seq", "Zelphoran USB", "--answer-delay", "200" });
    auto get = startTool ({ "get" });
    ASSERT_TRUE (instrument->waitForOutput ("received F0 00 20 6B 04 01", 60000)) << instrumentLog() << get->err();
    instrument->signal (SIGTERM);
    EXPECT_EQ (instrument->wait(), 0);

    ASSERT_TRUE (get->waitForExit (60000)) << "the tool still waits";
    EXPECT_EQ (get->wait(), 1);
    EXPECT_TRUE (get->err().startsWith ("zelphoran: the Zelphoran did not answer when asked for ")) << get->err();
    EXPECT_TRUE (get->out().isEmpty()) << get->out();
}

TEST_F (RealStack, TheEditorUpdatesAnOutdatedInstrumentByteForByte)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";
    const auto image = uploadedImage();
    startInstrument ({ "--firmware", "1.0.0.9", "--image", image.getFullPathName() });

    // The start-up offer accepted; the upload through the kernel's sequencer to the end.
    Process editor (programCommand ("ZelphoranConnection"), folder.getFile(), "editor");
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (pressReturnOn ("Firmware version", editor.getPid())) << editor.out() << editor.err();
    ASSERT_TRUE (instrument->waitForOutput ("upload complete", 300000)) << instrumentLog();
    ASSERT_TRUE (pressReturnOn ("Firmware update: complete", editor.getPid())) << editor.out() << editor.err();

    expectTheImageArrivedWhole();

    const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
    ASSERT_TRUE (window.isNotEmpty());
    closeEditor (editor, window);
}

TEST_F (RealStack, ASendToAPortThatWentFailsAndASendToOneThatIsThereGoesThrough)
{
    // The program's own output port, as the tool and the editor open it.
    startInstrument ({ "--seq", "Zelphoran USB" });
    SystemMidiService system;
    const int index = system.getOutputDeviceNames().indexOf ("Zelphoran USB");
    ASSERT_GE (index, 0) << system.getOutputDeviceNames().joinIntoString (", ");
    auto output = system.openOutput (index);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getName(), "Zelphoran USB");

    const juce::uint8 request[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
    ASSERT_TRUE (output->sendMessageNow (juce::MidiMessage (request, (int) sizeof (request))));
    EXPECT_TRUE (instrument->waitForOutput ("received F0 7E 7F 06 01 F7")) << instrumentLog();

    // A long SysEx goes out whole, as one message.
    std::vector<juce::uint8> longSysex { 0xf0, 0x7d };
    longSysex.resize (4095, 0x11);
    longSysex.push_back (0xf7);
    ASSERT_TRUE (output->sendMessageNow (juce::MidiMessage (longSysex.data(), (int) longSysex.size())));
    EXPECT_TRUE (instrument->waitForOutput ("received F0 7D 11 11 11 11 11 11 11 11 11 11 ... (4096 bytes)")) << instrumentLog();

    // Its program ended: the sequencer port went with it, and the send says so.
    instrument->signal (SIGTERM);
    EXPECT_EQ (instrument->wait(), 0);
    EXPECT_FALSE (output->sendMessageNow (juce::MidiMessage (request, (int) sizeof (request))));
    EXPECT_FALSE (output->sendMessageNow (juce::MidiMessage (0x90, 60, 100)));

    // A port that stays (the virtual card's, with nobody behind it) takes messages.
    const int card = system.getOutputDeviceNames().indexOf ("VirMIDI 0-0");
    ASSERT_GE (card, 0);
    auto cardOutput = system.openOutput (card);
    ASSERT_NE (cardOutput, nullptr);
    EXPECT_TRUE (cardOutput->sendMessageNow (juce::MidiMessage (request, (int) sizeof (request))));
}

TEST_F (RealStack, TheEditorSaysSoWhenTheInstrumentGoesDuringTheSettingsReadAndConnectReadsThemOnceItIsBack)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";
    // Slow answers: the nine reads take long enough to unplug it in the middle.
    auto slow = pluggedInLater();
    slow.addArray ({ "--answer-delay", "200" });
    startInstrument (slow);

    Process editor (programCommand ("ZelphoranConnection"), folder.getFile(), "editor");
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (instrument->waitForOutput (" 00 08 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();
    instrument->signal (SIGTERM);
    EXPECT_EQ (instrument->wait(), 0);

    // The read ends with its error box, not a hang, and only one box.
    ASSERT_TRUE (pressReturnOn ("Update error", editor.getPid())) << editor.out() << editor.err();
    EXPECT_TRUE (DesktopTest::findWindow ("Connection", 0, editor.getPid()).isEmpty());

    // Plugged in again; CONNECT finds it and reads the nine settings, to the last.
    startInstrument (pluggedInLater());
    const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
    ASSERT_TRUE (window.isNotEmpty());
    DesktopTest::clickInWindow (window, 768 + 12, 15);
    ASSERT_TRUE (instrument->waitForOutput (" 00 14 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();
    ASSERT_TRUE (DesktopTest::waitUntil ([&]
    {
        return instrumentLog().fromLastOccurrenceOf (" 00 14 F7\n", false, false).contains (" 01 13 ")
            && DesktopTest::findWindow ("Checking connection with Zelphoran synthesizer", 0).isEmpty();
    }, 60000)) << instrumentLog();
    EXPECT_TRUE (DesktopTest::findWindow ("Update error", 0, editor.getPid()).isEmpty());

    closeEditor (editor, window);
}

TEST_F (RealStack, TheEditorSaysSoWhenTheInstrumentGoesDuringTheUploadAndTheNextUpdateFinishesTheJob)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";
    const auto image = uploadedImage();
    const auto options = hotPluggedOptions();
    auto outdated = options;
    outdated.addArray ({ "--firmware", "1.0.0.9" });
    startInstrument (outdated);

    // The start-up offer accepted; unplugged once the twentieth data packet came.
    Process editor (programCommand ("ZelphoranConnection"), folder.getFile(), "editor");
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (pressReturnOn ("Firmware version", editor.getPid())) << editor.out() << editor.err();
    ASSERT_TRUE (instrument->waitForOutput ("received F0 00 20 6B 04 01 14 1C 03", 300000)) << instrumentLog();
    instrument->signal (SIGTERM);
    EXPECT_EQ (instrument->wait(), 0);

    // The upload's error, never the completion; then the search finds nothing.
    ASSERT_TRUE (pressReturnOn ("Update error", editor.getPid())) << editor.out() << editor.err();
    EXPECT_TRUE (DesktopTest::findWindow ("Firmware update: complete", 0, editor.getPid()).isEmpty());
    EXPECT_FALSE (image.exists());
    ASSERT_TRUE (pressReturnOn ("No instrument found", editor.getPid(), "Escape")) << editor.out() << editor.err();
    ASSERT_TRUE (pressReturnOn ("No instrument found", editor.getPid())) << editor.out() << editor.err();

    // Plugged in again it comes up in its loader; the editor sees it come and offers to
    // finish the job, which OK does.
    startInstrument (options);
    EXPECT_TRUE (instrumentLog().contains ("ready: the Zelphoran, in its firmware loader")) << instrumentLog();
    const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (pressReturnOn ("Firmware update", editor.getPid())) << editor.out() << editor.err();
    ASSERT_TRUE (instrument->waitForOutput ("upload complete", 300000)) << instrumentLog() << editor.out() << editor.err();
    ASSERT_TRUE (pressReturnOn ("Firmware update: complete", editor.getPid())) << editor.out() << editor.err();

    expectTheImageArrivedWhole();

    closeEditor (editor, window);
}

TEST_F (RealStack, TheWindowsEditorTellsTheInstrumentWentWhenAskedAndFindsItAgainUnderWine)
{
    ASSERT_NE (windowsPrograms(), juce::File()) << "a test of the Windows programs (tests/windows/wine-alsa.sh)";
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";
    // Under Wine the editor cannot see the instrument go by itself: Wine's MIDI driver
    // passes no Active Sensing on and reads the device list once, when the program
    // starts. What it can see: CONNECT finds nobody while it is gone, and the retry
    // finds it again once it is back.
    startInstrument();
    Process editor (programCommand ("ZelphoranConnection"), folder.getFile(), "editor");
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (instrument->waitForOutput (" 00 14 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();
    const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
    ASSERT_TRUE (window.isNotEmpty());

    instrument.reset();
    DesktopTest::clickInWindow (window, 768 + 12, 15);
    ASSERT_TRUE (DesktopTest::findWindow ("No instrument found", 120000, editor.getPid()).isNotEmpty()) << editor.err();
    EXPECT_TRUE (DesktopTest::findWindow ("Connection", 0, editor.getPid()).isEmpty());

    startInstrument();
    ASSERT_TRUE (pressReturnOn ("No instrument found", editor.getPid()));
    ASSERT_TRUE (instrument->waitForOutput (" 00 14 F7\n", 120000)) << instrumentLog() << editor.out() << editor.err();

    closeEditor (editor, window);
}

TEST_F (RealStack, TheSearchTimesOfTheWindowsToolBesideTheLinuxOneUnderWine)
{
    ASSERT_NE (windowsPrograms(), juce::File()) << "a test of the Windows programs (tests/windows/wine-alsa.sh)";
    // Each program's start alone (version touches no MIDI port), then detect with nobody
    // answering (Midi Through echoes the request) and with the instrument on the card:
    // the search's own time is detect's less the start's.
    auto timed = [this] (bool windows, const juce::String& command, int expectedStatus)
    {
        auto line = windows ? programCommand ("zelphoran") : juce::StringArray { programs.getChildFile ("zelphoran").getFullPathName() };
        line.add (command);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        Process p (line, folder.getFile(), "timed");
        EXPECT_EQ (p.wait(), expectedStatus) << command << ": " << p.err();
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    };

    double times[2][3] {};
    for (int windows = 0; windows < 2; ++windows)
    {
        times[windows][0] = timed (windows, "version", 0);
        times[windows][1] = timed (windows, "detect", 1);
    }
    startInstrument();
    for (int windows = 0; windows < 2; ++windows)
        times[windows][2] = timed (windows, "detect", 0);

    for (int windows = 0; windows < 2; ++windows)
        std::printf ("%s: start %.2f s; search with nobody answering %.2f s; search that finds the Zelphoran %.2f s\n",
                     windows ? "Windows under Wine" : "Linux", times[windows][0], times[windows][1] - times[windows][0],
                     times[windows][2] - times[windows][0]);
}

TEST_F (RealStack, TheEditorsStartToTheNineSettingsBesideLinuxUnderWine)
{
    ASSERT_NE (windowsPrograms(), juce::File()) << "a test of the Windows programs (tests/windows/wine-alsa.sh)";
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display with a window manager (ctest starts one inside the machine)";
    startInstrument();
    double seconds[2] {};
    for (int windows = 0; windows < 2; ++windows)
    {
        SCOPED_TRACE (windows ? "Windows" : "Linux");
        const auto requestsBefore = instrumentLog().length();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        Process editor (windows ? programCommand ("ZelphoranConnection")
                                : juce::StringArray { programs.getChildFile ("ZelphoranConnection").getFullPathName() },
                        folder.getFile(), "editor");
        ASSERT_TRUE (DesktopTest::waitUntil ([&] { return instrumentLog().substring (requestsBefore).contains (" 00 14 F7\n"); }, 120000))
            << instrumentLog();
        seconds[windows] = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        const auto window = DesktopTest::findWindow ("Zelphoran Connection", 60000, editor.getPid());
        ASSERT_TRUE (window.isNotEmpty());
        closeEditor (editor, window);
    }
    std::printf ("the editor's start to its ninth settings request: Linux %.1f s, Windows under Wine %.1f s\n",
                 seconds[0], seconds[1]);
}
