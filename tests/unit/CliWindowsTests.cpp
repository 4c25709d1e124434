// SPDX-License-Identifier: GPL-3.0-or-later
// The tool as a real Windows process, the way a person at a console or a script uses
// it: a settings file through the standard streams byte for byte, the user's folders
// with letters outside ASCII, a file that cannot be written; and the console's Ctrl-C,
// Ctrl-Break and close events.

#include "ScopedGlobals.h"
#include "cli/Console.h"
#include "cli/ZelphoranTool.h"
#include "firmware/FirmwareLocation.h"
#include "platform/QuitRequest.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>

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
    const auto* bytes = static_cast<const char*> (piped.getData());
    EXPECT_NE (std::memchr (bytes, '\n', piped.getSize()), nullptr) << "the file no longer holds the byte the test is about";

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
    EXPECT_EQ (wait(), 2);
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
    juce::StringArray names;
    for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (" "), "err.txt hidden.syx locked.syx out.bin");
}

// Wine delivers no console control event to a test (GenerateConsoleCtrlEvent fails
// there), so these tests hand the events to the tool's handler as Windows would, from
// a thread of their own.

TEST (ConsoleWindows, EachControlEventEndsTheCommandWithTheStatusOfItsSignal)
{
    const struct
    {
        DWORD event;
        int status;
    } cases[] = { { CTRL_C_EVENT, 130 }, { CTRL_BREAK_EVENT, 130 }, { CTRL_CLOSE_EVENT, 129 },
                  { CTRL_LOGOFF_EVENT, 143 }, { CTRL_SHUTDOWN_EVENT, 143 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.event);
        ScopedGlobals globals;
        Console::installQuitHandlers();
        EXPECT_EQ (Console::interruptedStatus (ZelphoranTool::interrupted), 130);

        // A closed console waits for the command's last word before Windows ends the
        // process: here it has been said.
        Console::finished();
        std::thread system ([&] { EXPECT_TRUE (Console::controlEvent (c.event)); });
        system.join();
        EXPECT_TRUE (QuitRequest::isPending());
        EXPECT_EQ (Console::interruptedStatus (ZelphoranTool::interrupted), c.status);
    }
}

TEST (ConsoleWindows, CtrlBreakEndsTheWaitForThePersonsAnswer)
{
    // A console of this test's own, whose keyboard the tool reads.
    FreeConsole();
    ASSERT_TRUE (AllocConsole());
    const auto keyboard = CreateFileW (L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    const auto savedInput = GetStdHandle (STD_INPUT_HANDLE);
    SetStdHandle (STD_INPUT_HANDLE, keyboard);
    const bool console = Console::inputIsTerminal();
    if (! console)
    {
        SetStdHandle (STD_INPUT_HANDLE, savedInput);
        FreeConsole();
        GTEST_SKIP() << "Wine made a console without a keyboard (it needs a display for one)";
    }

    ScopedGlobals globals;
    Console::installQuitHandlers();
    std::atomic<bool> answered { false };
    juce::String answer = "unread";
    std::thread asking ([&] { answer = Console::readLine(); answered = true; });
    juce::Thread::sleep (200);
    EXPECT_FALSE (answered.load());   // waits for the person

    std::thread system ([] { Console::controlEvent (CTRL_BREAK_EVENT); });
    system.join();
    for (int i = 0; i < 250 && ! answered; ++i)
        juce::Thread::sleep (20);
    EXPECT_TRUE (answered.load());
    if (! answered)
    {
        // Let the reader go, so that the test can end.
        INPUT_RECORD keys[2] {};
        for (int i = 0; i < 2; ++i)
        {
            keys[i].EventType = KEY_EVENT;
            keys[i].Event.KeyEvent.bKeyDown = i == 0;
            keys[i].Event.KeyEvent.wRepeatCount = 1;
            keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
            keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
        }
        DWORD written = 0;
        WriteConsoleInputW (keyboard, keys, 2, &written);
    }
    asking.join();
    EXPECT_EQ (answer.trim(), "");
    EXPECT_TRUE (QuitRequest::isPending());

    SetStdHandle (STD_INPUT_HANDLE, savedInput);
    CloseHandle (keyboard);
    FreeConsole();
}
