// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool through its real entry point, against the simulated
// instrument: in this process for the commands (so the test sees the instrument), and
// as a real process for an interrupted update.

#include "FirmwareTestSupport.h"
#include "ScopedEnvironment.h"
#include "ScopedGlobals.h"
#include "protocol/SettingsFile.h"
#include "cli/ZelphoranTool.h"
#include "firmware/FirmwareCheck.h"
#include "firmware/LPC23XXUpdater.h"
#include "platform/QuitRequest.h"
#include "sim/SimulatedDesk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
/** The simulated desk without its first keyboard: a silent port, another maker's
    keyboard, the instrument (port 2), which reboots into its loader quickly. */
SimulatedDesk::Options deskOptions()
{
    // The tests rely on the port order this desk gives: index 2 is "Zelphoran MIDI 1" in the JSON
    // list and in `--port 2`, and there are three outputs. Turning the three-byte keyboard back
    // on, or adding a port, would break those expectations.
    SimulatedDesk::Options options;
    options.withThreeByteKeyboard = false;
    options.rebootDelayMs = 200;
    return options;
}

// Each test gets its own simulated desk and its own tool context. run() calls the tool's entry
// function in this process, the tool talks to the simulated MIDI service, and the test then checks
// three things: the status, the text caught in out and err, and the state or received messages of
// the instrument.
class CliTool : public ::testing::Test
{
protected:
    CliTool()
    {
        // The lock is for the monitor test, where the tool appends its output on a second thread
        // while the main thread polls out for the "Listening to" line.
        context.out = [this] (const juce::String& t) { const juce::ScopedLock sl (lock); out << t; };
        context.err = [this] (const juce::String& t) { const juce::ScopedLock sl (lock); err << t; };
        context.midi = &service;
        // An update without a file name looks beside the program, so the folder of the test
        // executable has to hold the build's firmware file. Tests that want another place replace
        // programFolder before they call run().
        context.programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        // The test's own backups: a backup left pending by one test is no other's.
        context.backupFolder = backups.getFile();
    }

    // TemporaryFile removes a plain file or an empty folder at its path, so a backup folder with
    // files in it has to be emptied here. The body runs before the members are destroyed, while
    // backups still knows its path.
    ~CliTool() override { backups.getFile().deleteRecursively(); }

    static int loaderFrames (const SimulatedZelphoran& zelphoran) { return FirmwareTest::loaderFrames (zelphoran); }

    // Splits the line at spaces outside double quotes, then strips the quotes. `--port "midi 2"
    // set legato=on` becomes four arguments, the second being midi 2. Paths are appended unquoted
    // by the tests, so a temporary folder with a space in its name would be split in two. An empty
    // line gives no arguments.
    int run (const juce::String& commandLine)
    {
        // Both texts start empty for each run, so a test that compares the output of two runs has
        // to copy the first, as the backup test does with `before`.
        out.clear();
        err.clear();
        auto arguments = juce::StringArray::fromTokens (commandLine, " ", "\"");
        for (auto& a : arguments)
            a = a.unquoted();
        return ZelphoranTool::run (arguments, context);
    }

    // Writes raw bytes straight into the simulator, past the tool. The bytes are not the printed
    // words: channelIn 4 is printed as midi-in=5, and 16 as midi-in=all.
    void setAll (std::initializer_list<std::pair<SimulatedZelphoran::Setting, unsigned char>> values)
    {
        for (auto& [setting, value] : values)
            instrument->setSetting (setting, value);
    }

    ScopedGlobals globals;   // first made, last gone
    // Members are built in the order they are declared, so desk has to stand before service and
    // instrument, which are initialised from it, and after globals, which then outlives it.
    SimulatedDesk desk { deskOptions() };
    VirtualMidiService& service = desk.getService();
    SimulatedZelphoran* const instrument = desk.getInstrument();
    ZelphoranTool::Context context;
    juce::CriticalSection lock;
    juce::String out, err;
    // These only choose unused paths; nothing exists there until a test or the tool creates it.
    // Some tests use folder as a directory, others add .syx to it for a file, and some count on
    // the path being absent.
    juce::TemporaryFile folder, backups;
};

// Compared with the whole output of `get`, so the order of the lines counts as much as their
// words. The bytes behind it are set in the first fixture test: midi-out=3, for instance, comes
// from byte 2.
const char* const allNine = "midi-in=all\nmidi-out=3\naudio-gate=low\nlfo-retrigger=on\narp-hold=off\n"
                            "note-priority=high\nlegato=on\nvelocity-curve=logarithmic\naftertouch-curve=exponential\n";
} // namespace

// Walks the whole byte range for each setting and checks that the table's lookups agree with each
// other: takes() with wordFor(), and wordFor() with valueFor(). A byte that is not taken must give
// an empty word.
TEST (SettingTable, EveryWordOfEverySettingMapsToItsByteAndBack)
{
    int values = 0;
    for (auto& s : SettingTable::all())
    {
        SCOPED_TRACE (s.name);
        // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
        // would not end.
        for (int v = 0; v < 256; ++v)
        {
            const auto word = s.wordFor ((unsigned char) v);
            EXPECT_EQ (s.takes ((unsigned char) v), word.isNotEmpty());
            if (word.isNotEmpty())
            {
                EXPECT_EQ (s.valueFor (word), v);
                // Words are matched without regard to case, which is what lets
                // `note-priority=LAST` through on the command line.
                EXPECT_EQ (s.valueFor (word.toUpperCase()), v);
                ++values;
            }
        }
        EXPECT_EQ (s.valueFor ("nonsense"), -1);
        // The addresses are compared, so both lookups must return the table's own entry and not a
        // copy. Other code holds such pointers, as the partial restore test does.
        EXPECT_EQ (SettingTable::byName (s.name), &s);
        EXPECT_EQ (SettingTable::bySetCommand (s.setCommand), &s);
    }
    // One term for each setting in table order, 51 in all. midi-in has 17 values because byte 16
    // stands for "all" beside the 16 channels; midi-out has just the 16. A word added to the table
    // has to be counted here too, or the check fails.
    EXPECT_EQ (values, 17 + 16 + 3 + 2 + 2 + 3 + 2 + 3 + 3);
    EXPECT_EQ (SettingTable::all()[0].wordFor (16), "all");
    EXPECT_EQ (SettingTable::all()[1].wordFor (0), "1");
}

TEST_F (CliTool, GetPrintsTheNineInTheEditorsOrderAndSetWritesThem)
{
    // None of these bytes is printed as it stands. Channel 16 becomes "all", channel 2 becomes
    // "3", and the others become the words in allNine.
    setAll ({ { SimulatedZelphoran::channelIn, 16 }, { SimulatedZelphoran::channelOut, 2 },
              { SimulatedZelphoran::audioGateThreshold, 2 }, { SimulatedZelphoran::lfoRetrig, 1 },
              { SimulatedZelphoran::arpHold, 0 }, { SimulatedZelphoran::keyboardMode, 2 },
              { SimulatedZelphoran::legato, 1 }, { SimulatedZelphoran::velocityCurve, 1 },
              { SimulatedZelphoran::aftertouchCurve, 2 } });

    ASSERT_EQ (run ("get"), 0) << err;
    EXPECT_EQ (out, allNine);
    EXPECT_TRUE (err.isEmpty()) << err;

    ASSERT_EQ (run ("get legato midi-in"), 0) << err;
    EXPECT_EQ (out, "legato=on\nmidi-in=all\n");   // in the order asked

    // The instrument has to end up with the bytes, and the tool has to echo the table's own
    // spelling: 5 is stored as 4, and LAST is stored as 0 and printed as "last".
    ASSERT_EQ (run ("set midi-in=5 note-priority=LAST velocity-curve=linear"), 0) << err;
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::channelIn), 4);
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::keyboardMode), 0);
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::velocityCurve), 0);
    EXPECT_TRUE (out.contains ("midi-in=5\n") && out.contains ("note-priority=last\n")) << out;

    ASSERT_EQ (run ("get midi-in note-priority"), 0);
    EXPECT_EQ (out, "midi-in=5\nnote-priority=last\n");
}

TEST_F (CliTool, JsonGivesOneDocumentForListDetectAndGet)
{
    ASSERT_EQ (run ("--json list"), 0);
    // The whole output goes to the parser, so stray text around the document would make it fail.
    // JUCE then returns a void value, and the checks below find nothing in it.
    auto list = juce::JSON::parse (out);
    ASSERT_TRUE (list["inputs"].isArray()) << out;
    EXPECT_EQ (list["inputs"][2].toString(), "Zelphoran MIDI 1");
    EXPECT_EQ (list["outputs"].size(), 3);

    ASSERT_EQ (run ("--json detect"), 0);
    auto detect = juce::JSON::parse (out);
    EXPECT_TRUE ((bool) detect["found"]) << out;
    EXPECT_EQ (detect["output"].toString(), "Zelphoran MIDI 1");
    EXPECT_EQ (detect["firmware"].toString(), "1.0.2.1");
    EXPECT_EQ (detect["mode"].toString(), "firmware");

    instrument->setSetting (SimulatedZelphoran::channelIn, 3);
    ASSERT_EQ (run ("--json get midi-in arp-hold"), 0);
    auto get = juce::JSON::parse (out);
    // Byte 3 is channel 4. toString() makes the check independent of whether the document holds a
    // number or a string; the table of command lines below pins the form for midi-out as a bare
    // number.
    EXPECT_EQ (get["midi-in"].toString(), "4") << out;
    EXPECT_EQ (get["arp-hold"].toString(), "off");
}

TEST_F (CliTool, BackupThenRestoreBringsTheSettingsBack)
{
    setAll ({ { SimulatedZelphoran::channelIn, 16 }, { SimulatedZelphoran::legato, 1 }, { SimulatedZelphoran::arpHold, 0 } });
    // The file's path differs from the one TemporaryFile looks after, since the extension is
    // replaced, so each test that does this deletes its file at the end.
    const auto file = folder.getFile().withFileExtension ("syx");
    ASSERT_EQ (run ("backup " + file.getFullPathName()), 0) << err;
    EXPECT_EQ (file.getSize(), 9 * 11);   // the nine set frames, nothing else
    ASSERT_EQ (run ("get"), 0);
    // A copy is needed because the next run clears out.
    const auto before = out;

    // Two settings are turned the other way, so a restore that sent nothing could not pass. The
    // restore prints the resulting settings in the same form as `get`, which is why both outputs
    // can be compared with `before`.
    setAll ({ { SimulatedZelphoran::legato, 0 }, { SimulatedZelphoran::arpHold, 1 } });
    ASSERT_EQ (run ("restore " + file.getFullPathName()), 0) << err;
    EXPECT_EQ (out, before);
    ASSERT_EQ (run ("get"), 0);
    EXPECT_EQ (out, before);
    file.deleteFile();
}

TEST_F (CliTool, RestoreOfAFileOfSomeSettingsNamesTheOnesItLeftAsTheyWere)
{
    // Four frames: the two channels, the gate and the LFO's retrigger.
    juce::MemoryBlock data;
    std::vector<const SettingInfo*> inFile;
    for (auto* name : {"midi-in", "midi-out", "audio-gate", "lfo-retrigger"})
    {
        inFile.push_back (SettingTable::byName (name));
        // Each frame carries the value 1, which for midi-in is channel 2. That is the `midi-in=2`
        // expected in the output below.
        const auto frame = SettingsFile::makeFrame (*inFile.back(), 1);
        data.append (frame.data(), frame.size());
    }
    const auto file = folder.getFile().withFileExtension ("syx");
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    // Neither setting is in the file. With both on beforehand, a restore that put unnamed settings
    // to off would be noticed.
    setAll ({{SimulatedZelphoran::legato, 1}, {SimulatedZelphoran::arpHold, 1}});

    ASSERT_EQ (run ("restore " + file.getFullPathName()), 0) << err;
    // A partial file still ends with status 0, and the note about it goes to the error output. The
    // names follow the order of the table, so this whole line can be compared exactly.
    EXPECT_EQ (err, "zelphoran: " + file.getFileName() +
                        " holds 4 of the nine settings; arp-hold, note-priority, legato, "
                        "velocity-curve, aftertouch-curve were not changed\n");
    EXPECT_TRUE (out.contains ("midi-in=2\n") && out.contains ("legato=on\n") &&
                 out.contains ("arp-hold=on\n"))
        << out;
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::legato), 1);

    // With --json the same five names have to be in the document itself, under notInFile, so that
    // a program need not read the error output.
    ASSERT_EQ (run ("--json restore " + file.getFullPathName()), 0) << err;
    const auto document = juce::JSON::parse (out);
    juce::StringArray notInFile;
    for (auto& n : *document["notInFile"].getArray())
        notInFile.add (n.toString());
    EXPECT_EQ (notInFile.joinIntoString (","),
               "arp-hold,note-priority,legato,velocity-curve,aftertouch-curve")
        << out;

    // A whole file leaves nothing to say.
    ASSERT_EQ (run ("backup " + file.getFullPathName()), 0) << err;
    // The backup just before has overwritten the four-frame file with nine frames, so the note
    // must be gone.
    ASSERT_EQ (run ("restore " + file.getFullPathName()), 0) << err;
    EXPECT_TRUE (err.isEmpty()) << err;
    file.deleteFile();
}

TEST_F (CliTool, RestoreRefusesABadFileNamingItsFrameAndSendsNothing)
{
    using Bytes = std::vector<unsigned char>;
    // The frame is 11 bytes long and takes up offsets 0 to 10. The second frame therefore starts
    // at offset 11, counted from zero, which gives the "frame 2 (byte 11)" expected in each
    // message.
    const Bytes good { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05, 0x01, 0x0d, 0x01, 0xf7 };
    struct Case
    {
        const char* name;
        Bytes second;        // follows one good frame
        const char* reason;
    };
    const Case cases[] = {
        { "another maker", { 0xf0, 0x00, 0x01, 0x5f, 0x04, 0x01, 0x05, 0x01, 0x0d, 0x01, 0xf7 }, "another maker" },
        { "not one of the nine", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05, 0x01, 0x15, 0x01, 0xf7 }, "none of the nine" },
        { "value out of range", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05, 0x01, 0x09, 0x03, 0xf7 }, "does not take" },
        { "truncated", { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x05 }, "truncated" },
        { "bytes between frames", { 0x42 }, "does not start with F0" },
    };

    const auto file = folder.getFile().withFileExtension ("syx");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bytes data = good;
        // The bad part follows a good frame on purpose. A tool that checked and sent frame by
        // frame would have sent the first one before it met the second; the empty received list
        // shows that the whole file is checked beforehand.
        data.insert (data.end(), c.second.begin(), c.second.end());
        ASSERT_TRUE (file.replaceWithData (data.data(), data.size()));
        // Cleared for each case, so that the check on received messages speaks of this run alone.
        instrument->clearReceived();

        EXPECT_EQ (run ("restore " + file.getFullPathName()), 2);
        EXPECT_TRUE (err.startsWith ("zelphoran: ") && err.contains ("frame 2 (byte 11)") && err.contains (c.reason)) << err;
        // The first line break has to be the last character. An empty text would also pass, since
        // -1 equals 0 - 1, but the check above has already required the "zelphoran: " prefix.
        EXPECT_EQ (err.indexOfChar ('\n'), err.length() - 1) << err;   // one line
        EXPECT_TRUE (out.isEmpty()) << out;
        EXPECT_TRUE (instrument->getReceived().empty());   // not even a search
    }
    file.deleteFile();
}

TEST_F (CliTool, BadArgumentsEndWithStatusTwoAndOneLine)
{
    // The lines cover no command, an unknown command or option, an unknown setting, a missing or
    // unsuitable value, and too few or too many arguments. `midi-out=all` is among them because
    // "all" belongs to midi-in alone. They must be refused before the ports are searched, so the
    // instrument hears nothing.
    for (auto* commandLine : { "", "frobnicate", "--loud get", "get volume", "set legato", "set legato=maybe",
                               "set midi-out=all", "backup", "restore a.syx b.syx", "list extra" })
    {
        SCOPED_TRACE (commandLine);
        instrument->clearReceived();
        EXPECT_EQ (run (commandLine), 2);
        EXPECT_TRUE (err.startsWith ("zelphoran: ")) << err;
        EXPECT_TRUE (instrument->getReceived().empty());
    }
    EXPECT_EQ (run ("help set"), 0);
    EXPECT_TRUE (out.contains ("velocity-curve") && out.contains ("logarithmic")) << out;
}

TEST_F (CliTool, ABackupThatCannotBeWrittenIsRefusedBeforeTheInstrumentIsAsked)
{
    // Nothing creates folder in this test, so the target's parent does not exist and the file
    // cannot be opened. The command line itself is well formed, hence status 1 and not 2.
    const auto target = folder.getFile().getChildFile ("no-such-folder/mine.syx");
    EXPECT_EQ (run ("backup " + target.getFullPathName()), 1);
    EXPECT_EQ (err, "zelphoran: cannot write " + target.getFullPathName() + ": No such file or directory\n");
    EXPECT_TRUE (instrument->getReceived().empty());
}

TEST_F (CliTool, NoInstrumentEndsWithStatusOne)
{
    // The simulated instrument stays on the desk but does not answer, so its port is still there
    // and the search has to end by itself without a reply.
    instrument->setSilent (true);
    EXPECT_EQ (run ("get"), 1);
    EXPECT_EQ (err, "zelphoran: no Zelphoran answered on the MIDI ports\n");
    EXPECT_TRUE (out.isEmpty());
}

TEST_F (CliTool, MonitorEndsWithStatusOneWhenTheInstrumentsPortLeavesTheDeviceList)
{
    // -1 means that the command is still running, since the tool's statuses are not negative. It
    // is atomic because the monitor thread writes it while this one polls it.
    std::atomic<int> status { -1 };
    std::thread monitor ([&] { status = run ("monitor"); });
    // Looks every 10 ms, at most 1000 times, so it gives up after about ten seconds. The condition
    // is tried once more at the end, and that result is returned.
    auto waitFor = [] (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 1000 && ! condition(); ++i)
            juce::Thread::sleep (10);
        return condition();
    };
    // The port may only vanish once the tool is listening. Unplugging earlier would test the
    // search for an instrument and give another message.
    const bool listening = waitFor ([&] { const juce::ScopedLock sl (lock); return out.contains ("Listening to"); });
    instrument->unplug();
    const bool ended = waitFor ([&] { return status.load() != -1; });
    // `monitor` runs until its port goes or a quit is requested. If the unplugging went unnoticed,
    // the join below would wait for ever without this request.
    if (! ended)
        QuitRequest::setPending (true);   // ends it, whatever the outcome
    // The thread is joined before the expectations, so out and err can be read without the lock. A
    // std::thread destroyed while still joinable would also end the whole test program.
    monitor.join();

    EXPECT_TRUE (listening);
    EXPECT_TRUE (ended);
    EXPECT_EQ (status.load(), 1);
    EXPECT_EQ (err, "zelphoran: the Zelphoran's port \"Zelphoran MIDI 1\" went away (unplugged or switched off)\n");
}

TEST_F (CliTool, WithoutAMidiSystemEveryCommandSaysWhatIsMissingAndEndsWithStatusThree)
{
    service.setMissingSystem ("the ALSA sequencer /dev/snd/seq is missing");
    // The path is given to `backup` but nothing creates it, so the check after the loop shows that
    // the failed backup left no file behind.
    const juce::String backupFile = folder.getFile().getFullPathName();
    for (auto commandLine : { juce::String ("list"), juce::String ("--json list"), juce::String ("detect"),
                              juce::String ("--json detect"), juce::String ("get legato"),
                              juce::String ("set legato=on"), "backup " + backupFile, juce::String ("update"),
                              juce::String ("monitor") })
    {
        SCOPED_TRACE (commandLine);
        instrument->clearReceived();
        EXPECT_EQ (run (commandLine), 3);
        EXPECT_EQ (err, "zelphoran: no MIDI system: the ALSA sequencer /dev/snd/seq is missing\n");
        // With --json the message goes to both outputs: the document on the standard output, the
        // plain line on the error output. Without it the standard output stays empty.
        if (commandLine.startsWith ("--json"))
            EXPECT_EQ (out, "{\"error\": \"no MIDI system: the ALSA sequencer /dev/snd/seq is missing\", "
                            "\"status\": 3}\n");
        else
            EXPECT_TRUE (out.isEmpty()) << out;
        EXPECT_TRUE (instrument->getReceived().empty());
    }
    EXPECT_FALSE (folder.getFile().exists());

    // Help works without a MIDI system, and a faulty command line gives status 2 and not 3, so
    // neither depends on the check for the system.
    EXPECT_EQ (run ("help"), 0);
    EXPECT_TRUE (out.contains ("3 no MIDI system")) << out;
    EXPECT_EQ (run ("list extra"), 2);   // the command line is checked first

    service.setMissingSystem ({});
    EXPECT_EQ (run ("get legato"), 0) << err;
}

TEST_F (CliTool, UpdateRestartsTheInstrumentAndTheImageArrivesByteForByte)
{
    juce::MemoryBlock image;
    // The expected bytes are read from the bare image, while the tool reads the packed .zfw file.
    // The comparison below therefore covers the unpacking as well as the transfer.
    ASSERT_TRUE (juce::File (ZELPHORAN_DEMO_IMAGE).loadFileAsData (image));

    // Without this the tool would go on waiting for a person to restart the instrument after the
    // upload.
    instrument->setAutoRestartAfterUploadMs (100);   // the person restarts it, as the tool asks
    instrument->setFirmwareVersion (1, 0, 0, 9);
    ASSERT_EQ (run ("update --yes"), 0) << err;   // the firmware file beside the program
    EXPECT_EQ (instrument->getRebootCount(), 1);
    EXPECT_TRUE (instrument->isUploadComplete());
    EXPECT_TRUE (instrument->getUploadedImage() == image);
    EXPECT_TRUE (instrument->getProtocolViolations().isEmpty()) << instrument->getProtocolViolations().joinIntoString ("; ");
    EXPECT_TRUE (out.contains ("100%\n") && out.contains ("The Zelphoran runs firmware 1.0.2.1.\n")) << out;
    // Neither count can be negative, so a sum of 0 means that the update has closed its inputs and
    // its outputs.
    EXPECT_EQ (service.getNumOpenInputs() + service.getNumOpenOutputs(), 0);

    EXPECT_EQ (run ("update " + folder.getFile().getFullPathName()), 2);   // no such file
    EXPECT_TRUE (err.contains ("cannot read " + folder.getFile().getFullPathName() + ": No such file or directory")) << err;
}

TEST_F (CliTool, CommandLinesAsCommandLineUsersExpectThem)
{
    // The two text columns are fragments to look for. An empty one is contained in whatever was
    // printed and so checks nothing; it does not say that the stream was empty.
    const struct
    {
        const char* commandLine;
        int status;
        const char* out;   // contained in the output
        const char* err;   // contained in the error output
    } cases[] = {
        { "--version", 0, "zelphoran 1.0.0\nfirmware file: Zelphoran_Firmware_Release_V1.0.2.1.zfw (firmware 1.0.2.1)", "" },
        { "-V", 0, "zelphoran 1.0.0", "" },
        { "version", 0, "zelphoran 1.0.0", "" },
        { "get --json midi-out", 0, "{\"midi-out\": 3}", "" },
        { "set --json legato=on", 0, "\"legato\": \"on\"", "" },
        { "get AUDIO-GATE Legato", 0, "audio-gate=low\nlegato=on\n", "" },
        { "set --help", 0, "zelphoran set SETTING=VALUE...", "" },
        { "backup -h", 0, "zelphoran backup FILE.syx", "" },
        { "help update", 0, "--force", "" },
        { "help frobnicate", 2, "", "no help for 'frobnicate'" },
        { "get legatto", 2, "", "'legatto' is not a setting; did you mean legato?" },
        { "detec", 2, "", "unknown command 'detec'; did you mean detect?" },
        { "set legato=onn", 2, "", "legato takes off, on; did you mean on?" },
        { "--jsn get", 2, "", "unknown option --jsn; did you mean --json?" },
        { "get -- --json", 2, "", "'--json' is not a setting" },
        { "--port nothing-here get", 2, "", "no MIDI port matches 'nothing-here'" },
        { "--port zelphoran get legato", 0, "legato=on", "" },
        { "--port 2 get legato", 0, "legato=on", "" },   // the number list shows
        { "--timeout abc get", 2, "", "--timeout needs a number" },
    };

    // The rows share one instrument and run in order, so they have to agree on its state. The `set
    // --json legato=on` row writes the value that is already there, and later rows still read
    // legato=on.
    setAll ({ { SimulatedZelphoran::channelOut, 2 }, { SimulatedZelphoran::audioGateThreshold, 2 },
              { SimulatedZelphoran::legato, 1 } });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        EXPECT_EQ (run (c.commandLine), c.status) << err;
        EXPECT_TRUE (out.contains (c.out)) << out;
        EXPECT_TRUE (err.contains (c.err)) << err;
    }
}

TEST_F (CliTool, AValueIsTakenByAnUnambiguousStartAndARefusedOneSuggestsTheWords)
{
    const struct
    {
        const char* assignment;
        int taken;       // the byte the instrument then holds, or -1: refused
        const char* err; // the refusal
    } cases[] = {
        {"velocity-curve=log", 1, ""},
        {"velocity-curve=EXP", 2, ""},
        {"velocity-curve=lin", 0, ""},
        {"midi-in=al", 16, ""},
        {"midi-in=1", 0, ""}, // the whole word, though 10 to 16 start with it too
        {"arp-hold=of", 0, ""},
        {"velocity-curve=l", -1,
         "'velocity-curve=l': velocity-curve takes linear, logarithmic, exponential; "
         "did you mean linear or logarithmic?"},
        {"arp-hold=o", -1, "'arp-hold=o': arp-hold takes off, on; did you mean off or on?"},
        {"velocity-curve=logarithmc", -1, "; did you mean logarithmic?"},
        {"velocity-curve=x", -1,
         "'velocity-curve=x': velocity-curve takes linear, logarithmic, exponential\n"},
        // No "did you mean 1?": a channel out of range is no misspelt one.
        {"midi-out=17", -1,
         "'midi-out=17': midi-out takes 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16\n"},
        {"velocity=log", -1, "'velocity' is not a setting; did you mean velocity-curve?"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        const auto name = juce::String (c.assignment).upToFirstOccurrenceOf ("=", false, false);
        // Null for the row `velocity=log`: byName() wants the full name, and the abbreviation that
        // is allowed for a value is not allowed for a setting.
        const auto* setting = SettingTable::byName (name);
        // The instrument starts from a value other than the expected one: 1 when the row expects
        // 0, otherwise 0. For `velocity-curve=lin` it goes from 1 to 0, so a command that reported
        // success without sending anything would fail. The cast works because the simulator's
        // Setting values are the table's set commands.
        if (setting != nullptr)
            instrument->setSetting ((SimulatedZelphoran::Setting)setting->setCommand, c.taken == 0 ? 1 : 0);

        const int status = run (juce::String ("set ") + c.assignment);
        // setting can be used without a check in this branch, because the one row with an unknown
        // name has taken = -1.
        if (c.taken >= 0)
        {
            EXPECT_EQ (status, 0) << err;
            EXPECT_EQ (instrument->getSetting ((SimulatedZelphoran::Setting)setting->setCommand), c.taken);
        }
        else
        {
            EXPECT_EQ (status, 2);
            EXPECT_TRUE (err.startsWith ("zelphoran: ")) << err;
            EXPECT_TRUE (err.contains (c.err)) << err;
            EXPECT_TRUE (out.isEmpty()) << out;
        }
    }
}

TEST_F (CliTool, WithJsonAnErrorIsADocumentWithItsMessageAndStatusOnTheStandardOutput)
{
    // The documents are compared as exact text, including spaces and key order. In the row `--frob
    // --json get` the error comes before --json, and the answer must be JSON all the same, so the
    // form of the answer cannot depend on how far the parsing got.
    const struct
    {
        const char* commandLine;
        const char* document;
    } cases[] = {
        {"--json get legatto", "{\"error\": \"'legatto' is not a setting; did you mean legato? (see "
                               "zelphoran help get)\", \"status\": 2}\n"},
        {"set --json velocity-curve=l", "{\"error\": \"'velocity-curve=l': velocity-curve takes linear, "
                                        "logarithmic, exponential; did you mean linear or "
                                        "logarithmic?\", \"status\": 2}\n"},
        {"--frob --json get", "{\"error\": \"unknown option --frob (see zelphoran help)\", \"status\": 2}\n"},
        {"--json", "{\"error\": \"no command given\", \"status\": 2}\n"},
        {"--json get --port nothing-here",
         "{\"error\": \"no MIDI port matches 'nothing-here' (see zelphoran list)\", \"status\": 2}\n"},
        {"--json restore /no/such/file.syx",
         "{\"error\": \"cannot read /no/such/file.syx: No such file or directory\", \"status\": 2}\n"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        const int status = run (c.commandLine);
        EXPECT_EQ (status, 2);
        EXPECT_EQ (out, c.document);
        // The document is JSON, and the standard error keeps its line for a person.
        const auto parsed = juce::JSON::parse (out);
        EXPECT_EQ ((int)parsed["status"], status);
        // Only the start is compared, since the line for a person may go on after the message. The
        // status inside the document must equal the one returned.
        EXPECT_TRUE (err.startsWith ("zelphoran: " + parsed["error"].toString())) << err;
    }

    // The value of --port is no option: `--port --json` names a port, and the answer is
    // the plain one.
    EXPECT_EQ (run ("--port --json get"), 2);
    EXPECT_TRUE (out.isEmpty()) << out;
    EXPECT_TRUE (err.contains ("'--json'")) << err;

    // Not found: the instrument's silence is an error of status 1.
    instrument->setSilent (true);
    EXPECT_EQ (run ("--json --timeout 100 get legato"), 1);
    const auto notFound = juce::JSON::parse (out);
    EXPECT_EQ ((int)notFound["status"], 1);
    EXPECT_TRUE (notFound["error"].toString().isNotEmpty()) << out;
    // The instrument has to answer again for the last command, which checks that a success prints
    // its own document and no error document beside it.
    instrument->setSilent (false);

    // A command that printed its document keeps it alone: one document on the output.
    EXPECT_EQ (run ("--json get legato"), 0);
    EXPECT_EQ (out, "{\"legato\": \"off\"}\n");
}

TEST_F (CliTool, TheInstrumentInItsLoaderIsSaidSo)
{
    instrument->startInLoader();
    // The instrument does answer, but from its loader, where settings are out of reach. Each
    // command must say so and name the way out, and not claim that no instrument was found.
    for (auto* command : { "get", "set legato=on", "backup x.syx" })
    {
        SCOPED_TRACE (command);
        EXPECT_EQ (run (command), 1);
        EXPECT_EQ (err, "zelphoran: the Zelphoran waits in its firmware loader: run `zelphoran update`\n");
    }
    // For `detect` an instrument in its loader counts as found, so the status is 0. The firmware
    // key is left out of the document altogether and not given an empty value.
    ASSERT_EQ (run ("--json detect"), 0);
    const auto detect = juce::JSON::parse (out);
    EXPECT_EQ (detect["mode"].toString(), "loader");
    EXPECT_FALSE (detect.hasProperty ("firmware")) << out;
}

TEST_F (CliTool, TwoInstrumentsOnADesk)
{
    // Joins the same MIDI service as the desk's own instrument. Being a local of the test, it is
    // gone before the fixture's service is. The older version set below tells the two apart in the
    // list.
    SimulatedZelphoran second (service, "Zelphoran MIDI 2");
    second.setFirmwareVersion (1, 0, 0, 9);

    ASSERT_EQ (run ("--json detect"), 0) << err;
    const auto detect = juce::JSON::parse (out);
    ASSERT_EQ (detect["instruments"].size(), 2) << out;
    EXPECT_EQ (detect["instruments"][1]["firmware"].toString(), "1.0.0.9");

    // Nothing that changes an instrument without saying which.
    for (auto* command : { "set legato=on", "update --yes" })
    {
        SCOPED_TRACE (command);
        instrument->clearReceived();
        second.clearReceived();
        EXPECT_EQ (run (command), 2);
        // The message lists the port names so that the user can copy one into --port. The status
        // is 2, as for other faults of the command line, because the command is refused as
        // ambiguous and not because an instrument failed.
        EXPECT_TRUE (err.contains ("2 Zelphorans answered (on \"Zelphoran MIDI 1\", \"Zelphoran MIDI 2\"): choose one with --port"))
            << err;
        EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::legato), 0);
        EXPECT_EQ (second.getRebootCount() + instrument->getRebootCount(), 0);
    }

    // Part of a port name is enough, in either case: "midi 2" matches "Zelphoran MIDI 2" and not
    // "Zelphoran MIDI 1".
    ASSERT_EQ (run ("--port \"midi 2\" set legato=on"), 0) << err;
    EXPECT_EQ (second.getSetting (SimulatedZelphoran::legato), 1);
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::legato), 0);
}

TEST_F (CliTool, AnUpdateAsksFirstAndPutsTheSettingsBack)
{
    instrument->setFirmwareVersion (1, 0, 0, 9);
    instrument->setAutoRestartAfterUploadMs (100);
    // The order of these three calls matters. The values set before resetSettingsOnNewFirmware()
    // are the ones the new firmware starts with (off); those set after it are the user's (on).
    // Swapped, there would be nothing to put back.
    setAll ({ { SimulatedZelphoran::legato, 0 }, { SimulatedZelphoran::arpHold, 0 } });
    instrument->resetSettingsOnNewFirmware (true);   // the new firmware starts from these
    setAll ({ { SimulatedZelphoran::legato, 1 }, { SimulatedZelphoran::arpHold, 1 } });
    // A folder of the test's own, so that the search for settings files further down finds just
    // what these runs have saved.
    context.backupFolder = folder.getFile();

    // Not on a terminal: only with --yes. On one: a question, and "no" sends nothing.
    EXPECT_EQ (run ("update"), 2);
    EXPECT_TRUE (err.contains ("add --yes")) << err;
    context.inputIsTerminal = true;
    context.readLine = [] { return juce::String ("n\n"); };
    // "No" is an answer and not an error, so the status is 0, while the missing --yes above gave
    // 2.
    EXPECT_EQ (run ("update"), 0);
    EXPECT_TRUE (out.contains ("Update 1.0.0.9 -> 1.0.2.1? [y/N] Nothing was sent.")) << out;
    EXPECT_EQ (instrument->getRebootCount(), 0);

    // Ctrl-C at the question: nothing sent either, and said so.
    context.readLine = [] { QuitRequest::setPending (true); return juce::String(); };
    // 130 is the shell's convention for a program ended by Ctrl-C: 128 plus 2, the number of
    // SIGINT. The callback sets the quit request itself, in place of a real signal.
    EXPECT_EQ (run ("update"), 130);
    EXPECT_TRUE (err.contains ("interrupted before the update began: nothing was sent")) << err;
    EXPECT_EQ (instrument->getRebootCount(), 0);
    // The request is a global flag. Left pending, it would interrupt the next run as well.
    QuitRequest::setPending (false);

    // On a narrow terminal the progress line never wraps.
    context.readLine = [] { return juce::String ("y\n"); };
    context.outputIsTerminal = true;
    context.terminalWidth = 40;
    ASSERT_EQ (run ("update"), 0) << err;
    // The progress line is redrawn after a carriage return, so the output is cut at \r as well as
    // at \n. Each redrawing is then measured alone; cut at \n only, they would add up to one long
    // line.
    for (auto& piece : juce::StringArray::fromTokens (out, "\r\n", {}))
    {
        if (piece.contains ("packets") || piece.startsWith ("["))
        {
            // One column less than the width of 40, since many terminals wrap once the last column
            // is filled.
            EXPECT_LE (piece.length(), 39) << piece;
        }
    }
    EXPECT_TRUE (out.contains ("100%")) << out;
    EXPECT_TRUE (instrument->getProtocolViolations().isEmpty());
    EXPECT_TRUE (out.contains ("Putting back legato=on (the new firmware set off)")) << out;
    EXPECT_TRUE (out.contains ("Putting back arp-hold=on")) << out;
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::legato), 1);
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::arpHold), 1);
    const auto saved = folder.getFile().findChildFiles (juce::File::findFiles, false, "settings-*.syx");
    // One file in all: the refused, declined and interrupted runs have left none, and the
    // completed update saved one with all nine settings, 99 bytes.
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0].getSize(), 9 * 11);

    // The same version again: only with --force.
    EXPECT_EQ (run ("update --yes"), 2);
    EXPECT_TRUE (err.contains ("already runs firmware 1.0.2.1") && err.contains ("--force")) << err;
    // Still 1, from the completed update: the refusal came before the instrument was restarted.
    EXPECT_EQ (instrument->getRebootCount(), 1);
    ASSERT_EQ (run ("update --yes --force --json"), 0) << err;
    // Parsing the whole output also shows that neither the progress nor the put-back lines are
    // mixed into it when JSON is asked for.
    const auto result = juce::JSON::parse (out);
    EXPECT_TRUE ((bool) result["updated"]) << out;
    EXPECT_EQ (result["firmware"].toString(), "1.0.2.1");
    EXPECT_EQ (instrument->getRebootCount(), 2);
}

TEST_F (CliTool, UpdateWithoutAFileLooksInTheDataFoldersAndNamesThemWhenNothingIsThere)
{
    // A program installed without a firmware file beside it; a package or the user put
    // one into a data folder.
    const auto root = folder.getFile();
    ASSERT_TRUE (root.getChildFile ("bin").createDirectory());
    // An empty folder takes the place of the fixture's program folder. Otherwise the build's own
    // firmware file would be found at once and the data folders would not be looked at.
    context.programFolder = root.getChildFile ("bin");
    ScopedEnvironment env;
#if JUCE_WINDOWS
    env.set ("LOCALAPPDATA", root.getChildFile ("local").getFullPathName().toRawUTF8());
    env.set ("PROGRAMDATA", root.getChildFile ("usr").getFullPathName().toRawUTF8());
    const auto folders = { "bin", "local/Zelphoran", "usr/Zelphoran" };
    const char* const installedName = "usr/Zelphoran/Zelphoran_Firmware_Release_V1.0.2.1.zfw";
#else
    // XDG_DATA_HOME names one folder, XDG_DATA_DIRS a list separated by colons, so two variables
    // give three places besides the program's folder. Pointing them below root also keeps a
    // firmware file installed on this computer from being found.
    env.set ("XDG_DATA_HOME", root.getChildFile ("home-data").getFullPathName().toRawUTF8());
    env.set ("XDG_DATA_DIRS", (root.getChildFile ("local").getFullPathName() + ":" + root.getChildFile ("usr").getFullPathName()).toRawUTF8());
    const auto folders = { "bin", "home-data/zelphoran", "local/zelphoran", "usr/zelphoran" };
    // The file goes into the last of the folders, so finding it means that the search goes on past
    // the ones that do not exist.
    const char* const installedName = "usr/zelphoran/Zelphoran_Firmware_Release_V1.0.2.1.zfw";
#endif

    // A missing --yes would give status 2 as well, so the status alone proves little. The folder
    // names and the beginning of the message show that the file was looked for and not found.
    EXPECT_EQ (run ("update"), 2);
    for (auto sub : folders)
        EXPECT_TRUE (err.contains ("\"" + root.getChildFile (sub).getFullPathName() + "\"")) << sub << ": " << err;
    EXPECT_TRUE (err.startsWith ("zelphoran: The firmware file \"Zelphoran_Firmware_Release_V1.0.2.1.zfw\" was not found in the folders"))
        << err;
    EXPECT_EQ (instrument->getRebootCount(), 0);

    // A made-up image, so that comparing the upload with it proves which file was used and not
    // merely that an update took place.
    const auto image = FirmwareTest::makeImage (700);
    const auto installed = root.getChildFile (installedName);
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    FirmwareTest::writeFirmwareFile (installed, image);

    instrument->setAutoRestartAfterUploadMs (100);
    ASSERT_EQ (run ("update --yes --force"), 0) << err;   // the same version as the instrument's
    EXPECT_TRUE (instrument->getUploadedImage() == image);
    root.deleteRecursively();
}

TEST (CliProcess, AnInterruptedUpdateLeavesTheLoaderAndTheNextRunCompletesIt)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "drives the tool through a POSIX shell and kill -INT; CliWindowsTests has Windows' Ctrl-Break";
#endif
    // The tool is expected in the same folder as the test executable, so it has to be built before
    // these tests run.
    const auto tool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("zelphoran");
    ASSERT_TRUE (tool.existsAsFile());
    const juce::TemporaryFile state;
    // Each --demo run is a process of its own, and XDG_STATE_HOME is all they have in common. The
    // state kept in this folder is how the second run can find the instrument in the loader where
    // the first one left it.
    ASSERT_TRUE (state.getFile().createDirectory());

    // The shell starts the update, waits for its first progress line and presses Ctrl-C.
    auto runShell = [&] (const juce::String& script)
    {
        juce::ChildProcess shell;
        // The "sh" after the script becomes $0, the tool $1 and the state folder $2. The paths
        // travel as arguments and are not pasted into the script, so spaces in them do no harm. A
        // shell that fails to start gives an empty string, on which the first checks fail.
        if (! shell.start (juce::StringArray { "sh", "-c", script, "sh", tool.getFullPathName(), state.getFile().getFullPathName() }))
            return juce::String();
        return shell.readAllProcessOutput();
    };

    // The wait for "10%" lasts at most 600 times 0.05 s, about 30 s, so the signal arrives in the
    // middle of the upload. A shell without job control starts background commands with SIGINT
    // ignored, so status 130 also depends on the tool setting its own handler. `wait` passes the
    // tool's status on to the echo.
    const auto interrupted = runShell (
        "export XDG_STATE_HOME=\"$2\"; log=\"$2/update.log\"; \"$1\" --demo update --yes > \"$log\" 2>&1 & pid=$!; "
        "for i in $(seq 600); do grep -q '10%' \"$log\" && break; sleep 0.05; done; "
        "kill -INT $pid; wait $pid; echo \"status=$?\"; cat \"$log\"");
    EXPECT_TRUE (interrupted.contains ("status=130")) << interrupted;
    EXPECT_TRUE (interrupted.contains ("waits in its firmware loader")) << interrupted;
    // Guards the premise: had the upload finished before the signal came, the runs below would
    // prove nothing about resuming.
    EXPECT_FALSE (interrupted.contains ("100%")) << interrupted;

    const auto detect = runShell ("XDG_STATE_HOME=\"$2\" \"$1\" --demo detect");
    EXPECT_TRUE (detect.contains ("running:  its firmware loader")) << detect;

    // The second command asks a fresh process for the state, so the completed update must have
    // been saved too and not just reported.
    const auto again = runShell ("XDG_STATE_HOME=\"$2\" \"$1\" --demo update --yes; echo \"status=$?\"; "
                                 "XDG_STATE_HOME=\"$2\" \"$1\" --demo --json detect");
    EXPECT_TRUE (again.contains ("100%") && again.contains ("status=0")) << again;
    EXPECT_TRUE (again.contains ("\"firmware\": \"1.0.2.1\"") && again.contains ("\"mode\": \"firmware\"")) << again;
    state.getFile().deleteRecursively();
}

TEST (CliProcess, WithoutAMidiSystemOneLineSaysWhatIsMissingAndNoAlsaLineReachesTheConsole)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows' MIDI service is always there: with no device, no Zelphoran answers";
#endif
    const auto tool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("zelphoran");
    ASSERT_TRUE (tool.existsAsFile());
    // The error output goes to a file and is printed after the status line. The two streams thus
    // arrive in a fixed order and can be compared as one text.
    const juce::TemporaryFile errors;

    // The system's MIDI service, on a computer without ALSA's sequencer: where this one has
    // sound devices, /dev/snd is hidden under an empty folder in a mount namespace of the
    // test's own (a user namespace too when not root).
    const juce::String script =
        "tool=\"$1\"; errors=\"$2\"; shift 2; "
        "own=-rm; [ \"$(id -u)\" = 0 ] && own=-m; "
        "if [ -e /dev/snd ]; then set -- unshare $own sh -c 'mount -t tmpfs none /dev/snd && exec \"$@\"' sh \"$tool\" \"$@\"; "
        "else set -- \"$tool\" \"$@\"; fi; "
        "\"$@\" 2> \"$errors\"; echo \"status=$?\"; cat \"$errors\"";

    const juce::String missing = "zelphoran: no MIDI system: the ALSA sequencer /dev/snd/seq is missing "
                                 "(its kernel module snd-seq is not loaded, or this computer has no sound devices)\n";
    for (auto* command : { "list", "detect", "get" })
    {
        SCOPED_TRACE (command);
        juce::ChildProcess shell;
        // The script takes the tool and the errors file as $1 and $2; after `shift 2` only the
        // command is left in "$@". `set --` then puts the tool before it, with unshare and the
        // mount in front where /dev/snd exists, so one final line starts either form.
        ASSERT_TRUE (shell.start (juce::StringArray { "sh", "-c", script, "sh", tool.getFullPathName(),
                                                      errors.getFile().getFullPathName(), command }));
        const auto output = shell.readAllProcessOutput();
        // An exact comparison, because a line that the ALSA library wrote to the console by itself
        // would appear here as extra text.
        EXPECT_EQ (output, "status=3\n" + missing);
    }
}

TEST_F (CliTool, ASettingThatCannotBeSentEndsTheCommandWithOneLineAndStatusOne)
{
    const auto file = folder.getFile().withFileExtension ("syx");
    ASSERT_EQ (run ("backup " + file.getFullPathName()), 0) << err;
    // Changed after the backup was taken, so the file does not simply repeat the instrument's
    // state. Channel byte 2 must survive both cases below, as neither gets midi-in through.
    setAll ({ { SimulatedZelphoran::channelIn, 2 }, { SimulatedZelphoran::legato, 0 } });

    // What one search sends to the instrument: its port goes right after that many more.
    instrument->clearReceived();
    ASSERT_EQ (run ("detect"), 0) << err;
    // The simulator takes its messages in its own time, so counting before it has caught up could
    // give too few.
    ASSERT_TRUE (instrument->waitUntilMessagesTaken (10000));
    const int searchSends = (int) instrument->getReceived().size();
    ASSERT_GT (searchSends, 0);

    const struct
    {
        juce::String commandLine;
        // Added to the sends of one search. This assumes that `set` and `restore` search with as
        // many messages as `detect` did; if their searches came to differ, the port would fail at
        // another point and the message would name another setting.
        int sendsAfterTheSearch;
        const char* notSent;
    } cases[] = {
        { "set legato=on midi-in=5", 1, "midi-in" },        // legato reaches it, midi-in no more
        { "restore " + file.getFullPathName(), 0, "midi-in" },   // the file's first frame
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        service.failSendsAfter (instrument->getDeviceId(), searchSends + c.sendsAfterTheSearch);
        EXPECT_EQ (run (c.commandLine), 1);
        EXPECT_EQ (err, juce::String ("zelphoran: the Zelphoran's MIDI port \"Zelphoran MIDI 1\" is gone: ") + c.notSent
                            + " was not sent\n");
        EXPECT_TRUE (out.isEmpty()) << out;
        ASSERT_TRUE (instrument->waitUntilMessagesTaken (10000));
        EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::channelIn), 2);
        // -1 lifts the limit, so that the next case can search the ports again.
        service.failSendsAfter (instrument->getDeviceId(), -1);
    }
    // On since the first case, where legato was sent before the port failed. The settings already
    // sent are not taken back, and the restore did not get as far as legato.
    EXPECT_EQ (instrument->getSetting (SimulatedZelphoran::legato), 1);
    EXPECT_EQ (service.getNumOpenInputs() + service.getNumOpenOutputs(), 0);
    file.deleteFile();
}

TEST_F (CliTool, ARestartMessageThatCannotBeSentEndsTheUpdateWithNothingSent)
{
    // A whole update first: what goes to the instrument before its restart message.
    instrument->setAutoRestartAfterUploadMs (100);
    context.backupFolder = folder.getFile();
    ASSERT_EQ (run ("update --yes --force"), 0) << err;
    const std::vector<unsigned char> restart { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x00, 0xf7 };
    const auto received = instrument->getReceived();
    const auto found = std::find_if (received.begin(), received.end(),
                                     [&] (const juce::MidiMessage& m) { return FirmwareTest::bytesOf (m) == restart; });
    ASSERT_NE (found, received.end());
    // The index of the first restart message is the number of messages before it. With the restart
    // at index 12, twelve sends would go through and the thirteenth, the restart itself, would
    // fail.
    const int before = (int) (found - received.begin());

    // Again, the instrument's port gone just before the restart message.
    const int reboots = instrument->getRebootCount();
    // Relies on the second run sending the same messages up to the restart as the first, which is
    // why both use the same command line.
    service.failSendsAfter (instrument->getDeviceId(), before);
    EXPECT_EQ (run ("update --yes --force"), 1);
    EXPECT_EQ (err, "zelphoran: the Zelphoran no longer answered; nothing was sent\n");
    EXPECT_EQ (instrument->getRebootCount(), reboots);
    EXPECT_EQ (instrument->getMode(), SimulatedZelphoran::Mode::normal);
}

TEST_F (CliTool, APortHeldByAnotherProgramIsNamedWhenNothingAnswersAndListMarksIt)
{
    // A music program holds the instrument's port, as WinMM lets one program at a time.
    service.holdInAnotherProgram (instrument->getDeviceId(), true);

    EXPECT_EQ (run ("get"), 1);
    // The port in use is only mentioned because the search found nothing: the tool cannot tell
    // what is behind a port it could not open, so it names it as a possible reason.
    EXPECT_EQ (err, "zelphoran: no Zelphoran answered on the MIDI ports; the MIDI port \"Zelphoran MIDI 1\" is in use by "
                    "another program: close that program, or choose another MIDI port in it, to free the port\n");
    EXPECT_EQ (run ("detect"), 1);
    EXPECT_TRUE (err.contains ("\"Zelphoran MIDI 1\" is in use by another program")) << err;

    ASSERT_EQ (run ("list"), 0) << err;
    EXPECT_EQ (out, "inputs:\n  0  Midi Through Port-0\n  1  Arvel KX-61 MIDI 1\n  2  Zelphoran MIDI 1  (in use by another program)\n"
                    "outputs:\n  0  Midi Through Port-0\n  1  Arvel KX-61 MIDI 1\n  2  Zelphoran MIDI 1  (in use by another program)\n");
    ASSERT_EQ (run ("--json list"), 0);
    // The plain list marks the port twice, as input and as output, while the document names it
    // once.
    EXPECT_EQ (juce::JSON::parse (out)["inUse"], juce::var (juce::StringArray ("Zelphoran MIDI 1")));

    // Let go of: found, and nothing more is said.
    service.holdInAnotherProgram (instrument->getDeviceId(), false);
    EXPECT_EQ (run ("get legato"), 0) << err;
    EXPECT_TRUE (err.isEmpty()) << err;
}

TEST (CliToolDesk, AZelphoranOnAPortNobodyHoldsIsFoundBesideOneThatIsHeld)
{
    ScopedGlobals globals;
    // The fixture's desk has a single instrument, so this test builds its own with two and needs
    // neither the program folder nor a backup folder for `detect`. Its output callbacks take no
    // lock, since the test starts no thread of its own.
    SimulatedDesk::Options options;
    options.withSecondInstrument = true;
    SimulatedDesk desk (options);
    desk.getService().holdInAnotherProgram (desk.getInstrument()->getDeviceId(), true);

    ZelphoranTool::Context context;
    juce::String out, err;
    context.out = [&] (const juce::String& t) { out << t; };
    context.err = [&] (const juce::String& t) { err << t; };
    context.midi = &desk.getService();
    EXPECT_EQ (ZelphoranTool::run ({ "detect" }, context), 0) << err;
    EXPECT_TRUE (out.contains ("output:   Zelphoran MIDI 2")) << out;
    // A held port must not spoil the search: the status is 0, and the first instrument is left out
    // because something else was found.
    EXPECT_FALSE (out.contains ("Zelphoran MIDI 1")) << out;
}

TEST_F (CliTool, AFirmwareFileThatIsNotWholeIsRefusedBeforeAnythingIsSent)
{
    // The build's firmware file, and copies of it as a download or a copy may leave them.
    const auto demo = context.programFolder.getChildFile (ZELPHORAN_FIRMWARE_FILE);
    juce::MemoryBlock whole;
    ASSERT_TRUE (demo.loadFileAsData (whole));
    const juce::MemoryBlock cut (whole.getData(), 1000);
    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory().wasOk());
    // The digest of the whole file, written later beside the shortened copy so that the two do not
    // match. err merely receives an error text here, and the next run() clears it.
    const auto wholeDigest = FirmwareCheck::sha256Of (demo, err);
    instrument->setAutoRestartAfterUploadMs (100);
    // A firmware file of another making, whole, whose checksum nobody published.
    const auto otherImage = FirmwareTest::makeImage (700);
    juce::MemoryBlock other;
    {
        // The helper takes a path, so the file is made on disk and read back into memory. Its
        // checksum file is removed by hand, since TemporaryFile only looks after the .zfw itself.
        const juce::TemporaryFile made (".zfw");
        FirmwareTest::writeFirmwareFile (made.getFile(), otherImage);
        ASSERT_TRUE (made.getFile().loadFileAsData (other));
        FirmwareCheck::checksumFileFor (made.getFile()).deleteFile();
    }

    struct Case
    {
        const char* name;
        juce::String fileName;
        const juce::MemoryBlock* content;
        bool withChecksumFile;
        // Such a case has no checksum file and must still be refused, so the check of the
        // program's own file cannot depend on one lying beside it.
        bool asShipped;   // found as the program's own file, not named on the command line
        int status;
        juce::String says;
    };
    const Case cases[] = {
        { "a copy cut short, its checksum file beside it", "trunc.zfw", &cut, true, false, 2,
          "trunc.zfw is damaged or incomplete: its checksum does not match trunc.zfw.sha256; nothing was sent" },
        { "the program's own file cut short", ZELPHORAN_FIRMWARE_FILE, &cut, false, true, 2,
          "is damaged or incomplete: its checksum does not match; nothing was sent" },
        { "a whole file without a checksum file: said, and installed", "other.zfw", &other, false, false, 0,
          "The firmware file cannot be checked: there is no other.zfw.sha256 beside it" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bin = dir.getChildFile (c.asShipped ? "bin" : "downloads");
        ASSERT_TRUE (bin.createDirectory().wasOk());
        const auto file = bin.getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithData (c.content->getData(), c.content->getSize()));
        if (c.withChecksumFile)
        {
            // The digest, two spaces and the file name, the form that sha256sum writes.
            ASSERT_TRUE (FirmwareCheck::checksumFileFor (file).replaceWithText (wholeDigest + "  " + c.fileName + "\n"));
        }
        instrument->clearReceived();
        const auto reboots = instrument->getRebootCount();

        // Put back right after the run, so that a case which swaps the program folder does not
        // affect the ones after it.
        const auto programFolder = context.programFolder;
        if (c.asShipped)
            context.programFolder = bin;
        const int status = run ("update --yes --force" + (c.asShipped ? juce::String() : " " + file.getFullPathName()));
        context.programFolder = programFolder;

        EXPECT_EQ (status, c.status) << err;
        // A refusal is read from the error output, but the warning about an unchecked file comes
        // with a successful update and is read from the standard output.
        EXPECT_TRUE ((c.status == 0 ? out : err).contains (c.says)) << out << err;
        if (c.status != 0)
        {
            EXPECT_EQ (instrument->getRebootCount(), reboots);
            EXPECT_EQ (loaderFrames (*instrument), 0);
        }
        else
        {
            EXPECT_TRUE (instrument->getUploadedImage() == otherImage);
        }
        // The folder goes with its contents, so a file or checksum from one case cannot be found
        // by the next.
        bin.deleteRecursively();
    }
    dir.deleteRecursively();
}

TEST_F (CliTool, TheZelphoranNamedByPortIsTheOnlyOneTheUpdateReaches)
{
    SimulatedZelphoran second (service, "Zelphoran MIDI 2");
    second.setFirmwareVersion (1, 1, 0, 0);
    second.setRebootDelayMs (200);
    second.setAutoRestartAfterUploadMs (100);
    juce::MemoryBlock image;
    ASSERT_TRUE (juce::File (ZELPHORAN_DEMO_IMAGE).loadFileAsData (image));

    ASSERT_EQ (run ("--port \"midi 2\" update --yes --force"), 0) << err;
    EXPECT_TRUE (out.contains ("Zelphoran on \"Zelphoran MIDI 2\": firmware 1.1.0.0 -> 1.0.2.1")) << out;
    EXPECT_TRUE (second.getUploadedImage() == image);
    EXPECT_EQ (second.getRebootCount(), 1);
    EXPECT_EQ (instrument->getRebootCount(), 0);
    EXPECT_EQ (loaderFrames (*instrument), 0);
}

TEST_F (CliTool, AGivenUpUploadIsToldByItsCauseAndNamesTheFileForTheNextRun)
{
    // The case of the dropped answer ends only when the wait for it runs out, so the time limit
    // set here decides how long that case takes. It holds for this scope alone.
    const FirmwareTest::ScopedAckTimeout timeout (500);
    struct Case
    {
        const char* name;
        // A function and not a value, because the fault may only be set after the loop has cleared
        // the previous one and put the instrument back into its loader.
        std::function<void()> fault;
        const char* says;
    };
    const Case cases[] = {
        { "refused 16 times", [this] { instrument->rejectPacket (3, 16); },
          "the Zelphoran refused packet 3 of 1756 16 times in a row (status FE)" },
        { "an unknown status", [this] { instrument->setAckFault (5, SimulatedZelphoran::AckFault::garble); },
          "the Zelphoran answered packet 5 of 1756 with status 42, which this program does not know" },
        { "silence", [this] { instrument->setAckFault (7, SimulatedZelphoran::AckFault::drop); },
          "the Zelphoran gave no answer after packet 7 of 1756" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The order counts: the old fault is removed, the loader starts afresh after the upload
        // that was given up, and only then is the new fault set. Clearing last would wipe out the
        // fault under test.
        instrument->clearLoaderFaults();
        instrument->startInLoader();
        c.fault();
        EXPECT_EQ (run ("update --yes"), 1);
        EXPECT_TRUE (err.contains (c.says)) << err;
        EXPECT_TRUE (err.contains ("it waits in its firmware loader")) << err;
        // The suggested command must hold the full path, so that it works from another folder too.
        // The folder and the file name are checked separately, which leaves the separator between
        // them to the platform.
        EXPECT_TRUE (err.contains (juce::String ("run `zelphoran update ") + context.programFolder.getFullPathName())) << err;
        EXPECT_TRUE (err.contains (juce::String (ZELPHORAN_FIRMWARE_FILE) + "` again to finish the job")) << err;
    }
}
