// SPDX-License-Identifier: GPL-3.0-or-later
// The tool as a real process, the way a person at a terminal or a script uses it:
// files of every kind, closed pipes and full disks, signals, and two runs at once.

#include "protocol/SettingsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A throw-away folder for the files and the --demo state of one test. */
class ToolProcess : public ::testing::Test
{
protected:
    ToolProcess()
    {
        folder = juce::File::createTempFile ("cli");
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0777);   // for the unprivileged runs
    }

    ~ToolProcess() override { folder.deleteRecursively(); }

    /** Runs a shell script in the folder, with "$Z" the tool (--demo, its state in
        the folder); returns what it printed, both streams together. */
    juce::String shell (const juce::String& script)
    {
        const auto tool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("zelphoran");
        juce::ChildProcess process;
        if (! process.start (juce::StringArray { "sh", "-c",
                                                 "cd \"$1\"; export XDG_STATE_HOME=\"$1/state\"; Z=\"$2\"; " + script,
                                                 "sh", folder.getFullPathName(), tool.getFullPathName() }))
            return "(not started)";
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return output;
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** As the user nobody when the tests run as root, to whom permissions apply. */
    static juce::String unprivileged (const juce::String& command)
    {
        return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + command : command;
    }

    juce::File folder;
};

constexpr juce::int64 nineFrames = 9 * 11;
} // namespace

TEST_F (ToolProcess, StartedByItsNameOnPathItLooksForTheFirmwareFileBesideItself)
{
    // As an installed tool is started: by name, from PATH, in a folder of the person's
    // own, which must not count as the program's.
    const auto out = shell ("PATH=\"$(dirname \"$Z\"):$PATH\" zelphoran --version");
    const auto bin = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    EXPECT_TRUE (out.contains ("(firmware 1.0.2.1), in " + bin.getFullPathName() + "\n")) << out;
    EXPECT_FALSE (out.contains (folder.getFullPathName())) << out;
}

TEST_F (ToolProcess, BackupWritesWhatStandsAtItsPathTheWayAShellWould)
{
    // A link: its target is written and the link stays.
    file ("real.syx").replaceWithText ("old");
    ASSERT_EQ (::symlink ("real.syx", file ("link.syx").getFullPathName().toRawUTF8()), 0);
    auto out = shell ("$Z --demo backup link.syx; echo status=$?");
    EXPECT_TRUE (out.contains ("status=0")) << out;
    EXPECT_TRUE (file ("link.syx").isSymbolicLink());
    EXPECT_EQ (file ("real.syx").getSize(), nineFrames);

    // A FIFO: written in place, its reader gets the frames, and it stays a FIFO.
    out = shell ("mkfifo pipe.syx; cat pipe.syx > got.syx & $Z --demo backup pipe.syx; echo status=$?; wait; "
                 "test -p pipe.syx && echo still-a-fifo");
    EXPECT_TRUE (out.contains ("status=0") && out.contains ("still-a-fifo")) << out;
    EXPECT_EQ (file ("got.syx").getSize(), nineFrames);

    // "-": the standard output, with nothing but the frames on it.
    out = shell ("$Z --demo backup - > stdout.syx; echo status=$?");
    EXPECT_TRUE (out.contains ("status=0")) << out;
    juce::MemoryBlock data;
    ASSERT_TRUE (file ("stdout.syx").loadFileAsData (data));
    std::vector<SettingsFile::Frame> frames;
    juce::String problem;
    EXPECT_TRUE (SettingsFile::parse (data, frames, problem)) << problem;
    EXPECT_EQ (frames.size(), 9u);

    // An existing file keeps its permissions.
    file ("private.syx").replaceWithText ("old");
    ::chmod (file ("private.syx").getFullPathName().toRawUTF8(), 0640);
    out = shell ("umask 022; $Z --demo backup private.syx; echo status=$?; stat -c %a private.syx");
    EXPECT_TRUE (out.contains ("status=0") && out.contains ("\n640")) << out;
    EXPECT_EQ (file ("private.syx").getSize(), nineFrames);

    // A name that starts with "-" is an option, never a file.
    out = shell ("$Z --demo backup --help; echo status=$?; ls");
    EXPECT_TRUE (out.contains ("status=0") && out.contains ("zelphoran backup FILE.syx")) << out;
    EXPECT_FALSE (out.contains ("\n--help\n")) << out;
}

TEST_F (ToolProcess, AFileThatCannotBeWrittenOrReadIsNamedWithTheSystemsReason)
{
    file ("locked").createDirectory();
    ::chmod (file ("locked").getFullPathName().toRawUTF8(), 0555);
    file ("private.zfw").replaceWithText ("firmware");
    ::chmod (file ("private.zfw").getFullPathName().toRawUTF8(), 0);
    const struct
    {
        juce::String script, reason;
        int status;
    } cases[] = {
        { unprivileged ("$Z --demo backup locked/mine.syx"), "cannot write locked/mine.syx: Permission denied", 1 },
        { unprivileged ("$Z --demo update --yes private.zfw"), "cannot read private.zfw: Permission denied", 2 },
        { "$Z --demo backup missing/mine.syx", "cannot write missing/mine.syx: No such file or directory", 1 },
        { "$Z --demo backup /dev/full", "cannot write /dev/full: No space left on device", 1 },
        { "$Z --demo restore missing.syx", "cannot read missing.syx: No such file or directory", 2 },
        { "head -c 1048577 /dev/zero > large.syx; $Z --demo restore large.syx",
          "cannot read large.syx: too large for a settings file", 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        const auto out = shell (c.script + " 2>&1; echo status=$?");
        EXPECT_TRUE (out.contains ("zelphoran: " + c.reason + "\n")) << out;
        EXPECT_TRUE (out.contains ("status=" + juce::String (c.status))) << out;
        EXPECT_EQ (juce::StringArray::fromLines (out.trim()).size(), 2) << out;   // one line, then the status
    }
}

TEST_F (ToolProcess, RestoreReadsTheStandardInput)
{
    auto out = shell ("$Z --demo set legato=on > /dev/null; $Z --demo backup - > saved.syx; "
                      "$Z --demo set legato=off > /dev/null; $Z --demo restore - < saved.syx; echo status=$?; "
                      "$Z --demo get legato");
    EXPECT_TRUE (out.contains ("status=0") && out.trim().endsWith ("legato=on")) << out;
}

TEST_F (ToolProcess, BackupPipedIntoRestoreOfTheSameDemoEnds)
{
    // restore - starts first, backup - a moment later; a third run changes legato once
    // backup has ended, and the pipe closes after it (":" keeps the group's shell, and
    // so the pipe, until then). The demo's instrument is one run's at a time: restore
    // reads its whole input before it takes it, and then puts back what backup read.
    // The time limit ends the test if the runs wait for each other.
    const auto out = shell ("$Z --demo set legato=on > /dev/null; "
                            "{ sleep 1; $Z --demo backup -; $Z --demo set legato=off > /dev/null; :; } "
                            "| timeout -s KILL 20 $Z --demo restore - > /dev/null; echo status=$?; $Z --demo get legato");
    EXPECT_TRUE (out.contains ("status=0") && out.trim().endsWith ("legato=on")) << out;
}

TEST_F (ToolProcess, FailedWritesToTheStandardOutputAreErrors)
{
    const auto out = shell ("$Z --demo get > /dev/full 2> err.txt; echo status=$?; cat err.txt");
    EXPECT_TRUE (out.contains ("status=1")) << out;
    EXPECT_TRUE (out.contains ("zelphoran: cannot write to the standard output: No space left on device\n")) << out;
}

TEST_F (ToolProcess, MonitorEndsAtOnceQuietlyWhenItsReaderGoesAndWithItsErrorOnAFullDisk)
{
    // The time limit stands for the person who would otherwise wait for ever (124).
    const struct
    {
        const char* script;
        const char* output; // both streams, then the status
    } cases[] = {
        {"{ timeout 20 $Z --demo monitor 2> err.txt; echo status=$? > status.txt; } | head -1; cat "
         "status.txt err.txt",
         "Listening to Zelphoran MIDI 1; Ctrl-C ends.\nstatus=0\n"},
        {"timeout 20 $Z --demo monitor > /dev/full; echo status=$?",
         "zelphoran: cannot write to the standard output: No space left on device\nstatus=1\n"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        EXPECT_EQ (shell (c.script + juce::String (" 2>&1")), c.output);
    }
}

TEST_F (ToolProcess, AnUpdateIntoAPipeClosedEarlyStillCompletes)
{
    const auto out = shell ("{ $Z --demo update --yes 2> err.txt; echo status=$? > status.txt; } | head -1; "
                            "cat status.txt err.txt; $Z --demo --json detect");
    EXPECT_TRUE (out.contains ("Looking for the Zelphoran...")) << out;
    // The output's failure is told and counted; the update went on to its end.
    EXPECT_TRUE (out.contains ("status=1\nzelphoran: cannot write to the standard output: Broken pipe\n")) << out;
    EXPECT_TRUE (out.contains ("\"firmware\": \"1.0.2.1\"") && out.contains ("\"mode\": \"firmware\"")) << out;
}

TEST_F (ToolProcess, AnInterruptedUpdateSaysHowFarItGotAndWhereTheInstrumentIs)
{
    const struct
    {
        const char* signal;
        const char* waitFor;   // the line after which the signal comes
        int status;
        const char* says;
    } cases[] = {
        { "INT", "Restarting the Zelphoran", 130, "interrupted while the Zelphoran was restarting into its firmware loader" },
        { "TERM", "Restarting the Zelphoran", 143, "interrupted while the Zelphoran was restarting into its firmware loader" },
        { "HUP", "10%", 129, "interrupted during the upload, at 1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.signal);
        file ("state").deleteRecursively();
        const auto out = shell (juce::String ("$Z --demo update --yes > log.txt 2>&1 & pid=$!; "
                                              "for i in $(seq 600); do grep -q '") + c.waitFor + "' log.txt && break; sleep 0.02; done; "
                                "kill -" + c.signal + " $pid; wait $pid; echo status=$?; cat log.txt; $Z --demo detect");
        EXPECT_TRUE (out.contains ("status=" + juce::String (c.status))) << out;
        EXPECT_TRUE (out.contains (c.says)) << out;
        // The advice names the file that was used, so that the run that finishes it takes the same.
        EXPECT_TRUE (out.contains ("; run `zelphoran update ")) << out;
        EXPECT_TRUE (out.contains (juce::String (ZELPHORAN_FIRMWARE_FILE) + "` again to finish the job")) << out;
        EXPECT_TRUE (out.contains ("running:  its firmware loader")) << out;
    }
}

TEST_F (ToolProcess, TwoDemoRunsAtOnceLoseNothing)
{
    // Twenty pairs, each on an instrument of its own and started together; a few pairs
    // run side by side, since the runs spend most of their time waiting for answers.
    const auto out = shell ("pair () { export XDG_STATE_HOME=\"$PWD/state$1\"; "
                            "$Z --demo set legato=on > /dev/null 2> err$1a & a=$!; $Z --demo set arp-hold=on > /dev/null 2> err$1b & b=$!; "
                            "wait $a; sa=$?; wait $b; sb=$?; echo \"pair $1: $sa $sb $($Z --demo get legato arp-hold | paste -sd ' ' -)\" "
                            "$(cat err$1a err$1b); }; "
                            "for batch in 0 5 10 15; do for i in 1 2 3 4 5; do pair $((batch + i)) & done; wait; done");
    EXPECT_EQ (juce::StringArray::fromLines (out.trim()).size(), 20) << out;
    for (auto& line : juce::StringArray::fromLines (out.trim()))
        EXPECT_TRUE (line.endsWith (": 0 0 legato=on arp-hold=on")) << line;
}

TEST_F (ToolProcess, AStateThatCannotBeKeptOrReadIsSaid)
{
    const auto stateFolder = file ("state/zelphoran");

    // The state's folder is a file; the state's place is a folder that holds something.
    file ("state").replaceWithText ("not a folder");
    auto out = shell ("$Z --demo set legato=on; echo status=$?");
    EXPECT_TRUE (out.contains ("status=1") && out.contains ("state cannot be kept in")) << out;
    EXPECT_FALSE (out.contains ("legato=on")) << out;

    file ("state").deleteFile();
    stateFolder.getChildFile ("demo-instrument.json/something").create();
    out = shell ("$Z --demo set legato=on; echo status=$?");
    EXPECT_TRUE (out.contains ("status=1")) << out;
    EXPECT_FALSE (out.contains ("legato=on")) << out;

    // A read-only folder: the change cannot be kept, so it is not claimed.
    file ("state").deleteRecursively();
    ASSERT_TRUE (shell ("$Z --demo get > /dev/null; echo status=$?").contains ("status=0"));
    ::chmod (stateFolder.getFullPathName().toRawUTF8(), 0555);
    ::chmod (stateFolder.getChildFile ("demo-instrument.json").getFullPathName().toRawUTF8(), 0444);
    out = shell (unprivileged ("$Z --demo set legato=on") + "; echo status=$?");
    EXPECT_FALSE (out.contains ("status=0")) << out;
    EXPECT_TRUE (out.contains ("Permission denied")) << out;
    ::chmod (stateFolder.getFullPathName().toRawUTF8(), 0755);

    // Garbage: said once, then the instrument starts afresh.
    stateFolder.getChildFile ("demo-instrument.json").replaceWithText ("{ this is not");
    out = shell ("$Z --demo get legato; echo status=$?; $Z --demo get legato; echo status=$?");
    EXPECT_EQ (out.indexOf ("could not be read"), out.lastIndexOf ("could not be read")) << out;
    EXPECT_TRUE (out.contains ("could not be read") && ! out.contains ("status=1")) << out;
}

TEST_F (ToolProcess, ASettingNamedTwiceTakesItsLastValue)
{
    const auto out = shell ("$Z --demo set legato=on legato=off; echo status=$?; $Z --demo get legato");
    EXPECT_TRUE (out.contains ("status=0") && out.trim().endsWith ("legato=off")) << out;
}
