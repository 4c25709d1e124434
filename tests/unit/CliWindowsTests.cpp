// The tool as a real Windows process, the way a person at a console or a script uses
// it: a settings file through the standard streams byte for byte, the user's folders
// with letters outside ASCII, a file that cannot be written, and Ctrl-Break.

#include "firmware/FirmwareLocation.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
juce::File tool()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("zelphoran.exe");
}

/** An inheritable handle of a file, for a child's standard stream. */
HANDLE inheritable (const juce::File& file, bool forWriting)
{
    SECURITY_ATTRIBUTES security { sizeof (security), nullptr, TRUE };
    return CreateFileW (file.getFullPathName().toWideCharPointer(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &security, forWriting ? CREATE_ALWAYS : OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

/** The tool run in a scratch folder of its own, whose path holds letters outside ASCII,
    with the user's folders in it; its output streams go to files. */
class ToolProcess : public ::testing::Test
{
protected:
    ToolProcess()
    {
        folder.createDirectory();
        local = folder.getChildFile ("Zoë\\AppData\\Local");
        common = folder.getChildFile ("ProgramData");
        local.createDirectory();
    }

    ~ToolProcess() override { folder.deleteRecursively(); }

    /** Starts the program with the arguments; stdin from a file (or nothing). */
    bool start (const juce::File& program, const juce::StringArray& arguments, const juce::File& input = {})
    {
        // The children take this environment: the state of --demo in the scratch folder.
        SetEnvironmentVariableW (L"LOCALAPPDATA", local.getFullPathName().toWideCharPointer());
        SetEnvironmentVariableW (L"PROGRAMDATA", common.getFullPathName().toWideCharPointer());

        juce::String commandLine = program.getFullPathName().quoted();
        for (auto& a : arguments)
            commandLine << " " << (a.containsAnyOf (" \"") || a.isEmpty() ? a.quoted() : a);

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.existsAsFile() ? inheritable (input, false) : INVALID_HANDLE_VALUE;
        startup.hStdOutput = inheritable (outFile(), true);
        startup.hStdError = inheritable (errFile(), true);

        std::wstring line (commandLine.toWideCharPointer());
        const bool started = CreateProcessW (nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                                             nullptr, folder.getFullPathName().toWideCharPointer(), &startup, &info)
                             != 0;
        for (auto handle : { startup.hStdInput, startup.hStdOutput, startup.hStdError })
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle (handle);
        return started;
    }

    /** Waits for the program to end: its exit status, or -1 after a minute. */
    int wait()
    {
        if (WaitForSingleObject (info.hProcess, 60000) != WAIT_OBJECT_0)
        {
            TerminateProcess (info.hProcess, 1);
            return -1;
        }
        DWORD status = 0;
        GetExitCodeProcess (info.hProcess, &status);
        CloseHandle (info.hProcess);
        CloseHandle (info.hThread);
        info = {};
        return (int) status;
    }

    int run (const juce::StringArray& arguments, const juce::File& input = {})
    {
        return start (tool(), arguments, input) ? wait() : -1;
    }

    juce::File outFile() const { return folder.getChildFile ("out.bin"); }
    juce::File errFile() const { return folder.getChildFile ("err.txt"); }
    juce::String out() const { return outFile().loadFileAsString(); }
    juce::String err() const { return errFile().loadFileAsString(); }

    juce::File folder = juce::File::createTempFile ("Synthés");
    juce::File local, common;
    PROCESS_INFORMATION info {};
};

constexpr juce::int64 nineFrames = 9 * 11;
} // namespace

TEST_F (ToolProcess, ASettingsFileCrossesTheStandardStreamsByteForByte)
{
    ASSERT_EQ (run ({ "--demo", "set", "midi-in=10" }), 0) << err();

    // Written to the standard output: the nine frames as they are, with no carriage
    // return added before a line feed (0x0A is MIDI channel 11's value).
    ASSERT_EQ (run ({ "--demo", "backup", "-" }), 0) << err();
    juce::MemoryBlock piped;
    ASSERT_TRUE (outFile().loadFileAsData (piped));
    EXPECT_EQ ((juce::int64) piped.getSize(), nineFrames);

    const auto file = folder.getChildFile ("réglages.syx");
    ASSERT_EQ (run ({ "--demo", "backup", file.getFileName() }), 0) << err();
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (piped, written);
    EXPECT_GE (piped.toString().indexOfChar ('\n'), 0) << "the file no longer holds the byte the test is about";

    // Read back from the standard input, whole.
    ASSERT_EQ (run ({ "--demo", "set", "midi-in=all" }), 0) << err();
    ASSERT_EQ (run ({ "--demo", "restore", "-" }, file), 0) << err();
    ASSERT_EQ (run ({ "--demo", "get", "midi-in" }), 0) << err();
    EXPECT_EQ (out(), "midi-in=10\n");
}

TEST_F (ToolProcess, TheStateAndTheFirmwareLiveInTheUsersFoldersWhateverTheirLetters)
{
    ASSERT_EQ (run ({ "--demo", "set", "legato=off" }), 0) << err();
    EXPECT_TRUE (local.getChildFile ("Zelphoran\\demo-instrument.json").existsAsFile());

    // A copy of the program in a folder without the firmware file looks in the user's
    // folder, then in the machine's, and names them all.
    const auto program = folder.getChildFile ("Synthés\\zelphoran.exe");
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (tool().copyFileTo (program));
    ASSERT_TRUE (start (program, { "--demo", "update", "--yes" }));
    EXPECT_EQ (wait(), 1);
    EXPECT_TRUE (err().contains (program.getParentDirectory().getFullPathName())) << err();
    EXPECT_TRUE (err().contains (local.getChildFile ("Zelphoran").getFullPathName())) << err();
    EXPECT_TRUE (err().contains (common.getChildFile ("Zelphoran").getFullPathName())) << err();

    const auto shipped = tool().getSiblingFile (FirmwareLocation::fileName);
    ASSERT_TRUE (shipped.existsAsFile());
    ASSERT_TRUE (common.getChildFile ("Zelphoran").createDirectory());
    ASSERT_TRUE (shipped.copyFileTo (common.getChildFile ("Zelphoran").getChildFile (FirmwareLocation::fileName)));
    ASSERT_TRUE (start (program, { "--demo", "update", "--yes", "--force" }));
    EXPECT_EQ (wait(), 0) << err();
    EXPECT_TRUE (out().contains ("100%")) << out();
    // The settings it kept before the update are in the user's own folder.
    EXPECT_EQ (local.getChildFile ("Zelphoran\\backups").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (ToolProcess, AFileThatCannotBeWrittenIsAnErrorAndAReplacedFileKeepsItsAttributes)
{
    const auto readOnly = folder.getChildFile ("locked.syx");
    ASSERT_TRUE (readOnly.replaceWithText ("old"));
    ASSERT_TRUE (readOnly.setReadOnly (true));
    EXPECT_EQ (run ({ "--demo", "backup", readOnly.getFileName() }), 1);
    EXPECT_TRUE (err().contains ("Permission denied")) << err();
    EXPECT_EQ (readOnly.loadFileAsString(), "old");

    const auto hidden = folder.getChildFile ("hidden.syx");
    ASSERT_TRUE (hidden.replaceWithText ("old"));
    ASSERT_TRUE (SetFileAttributesW (hidden.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ (run ({ "--demo", "backup", hidden.getFileName() }), 0) << err();
    EXPECT_EQ (hidden.getSize(), nineFrames);
    EXPECT_NE (GetFileAttributesW (hidden.getFullPathName().toWideCharPointer()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    // No temporary file is left beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*.syx.*"), 0);
}
