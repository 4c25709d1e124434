// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopTestSupport.h"

#include <csignal>

namespace DesktopTest
{
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) ? process.readAllProcessOutput() : juce::String();
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (;;)
    {
        if (condition())
            return true;
        if ((juce::int32) (end - juce::Time::getMillisecondCounter()) <= 0)
            return false;
        juce::Thread::sleep (50);
    }
}

juce::String findWindow (const juce::String& title, int timeoutMs, int pid)
{
    juce::StringArray command { "xdotool", "search" };
    if (pid != 0)
        command.addArray ({ "--all", "--pid", juce::String (pid) });
    command.addArray ({ "--name", "^" + title + "$" });

    // xdotool stops with an X error when a window goes away while it looks through
    // them; such a look tells nothing and is made again.
    auto look = [&]
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            juce::ChildProcess search;
            if (! search.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
                continue;
            const auto output = search.readAllProcessOutput();
            if (! output.contains ("X Error"))
                return output.trim().upToFirstOccurrenceOf ("\n", false, false);
        }
        return juce::String();
    };

    juce::String id;
    waitUntil ([&]
    {
        id = look();
        return id.isNotEmpty();
    }, timeoutMs);
    return id;
}

bool closeWithWindowManager (const juce::String& windowId)
{
    // By its id: JUCE names its windows in a form that wmctrl's title match misses.
    juce::ChildProcess wmctrl;
    return windowId.isNotEmpty() && wmctrl.start (juce::StringArray { "wmctrl", "-i", "-c", windowId })
        && wmctrl.waitForProcessToFinish (5000) && wmctrl.getExitCode() == 0;
}

void clickInWindow (const juce::String& window, int x, int y)
{
    // Relative to the window itself: with a window manager its frame moves it.
    run ({ "xdotool", "mousemove", "--window", window, juce::String (x), juce::String (y), "click", "1" });
}

namespace
{
juce::int64 windowNumber (const juce::String& id)
{
    const auto text = id.trim();
    return text.startsWithIgnoreCase ("0x") ? text.substring (2).getHexValue64() : text.getLargeIntValue();
}

/** The window ids that xprop prints after "window id #", in their order. */
juce::Array<juce::int64> windowIds (const juce::String& printed)
{
    juce::Array<juce::int64> ids;
    for (auto& token : juce::StringArray::fromTokens (printed.fromFirstOccurrenceOf ("#", false, false), ", \n", ""))
        if (token.startsWithIgnoreCase ("0x"))
            ids.add (windowNumber (token));
    return ids;
}
} // namespace

bool activateWithWindowManager (const juce::String& windowId)
{
    juce::ChildProcess wmctrl;
    return windowId.isNotEmpty() && wmctrl.start (juce::StringArray { "wmctrl", "-i", "-a", windowId })
        && wmctrl.waitForProcessToFinish (5000) && wmctrl.getExitCode() == 0;
}

juce::String activeWindow()
{
    const auto ids = windowIds (run ({ "xprop", "-root", "_NET_ACTIVE_WINDOW" }));
    return ids.isEmpty() ? juce::String() : juce::String (ids.getFirst());
}

bool isAbove (const juce::String& upperWindowId, const juce::String& lowerWindowId)
{
    const auto stack = windowIds (run ({ "xprop", "-root", "_NET_CLIENT_LIST_STACKING" }));
    const int upper = stack.indexOf (windowNumber (upperWindowId));
    const int lower = stack.indexOf (windowNumber (lowerWindowId));
    return upper >= 0 && lower >= 0 && upper > lower;
}

juce::String windowProperty (const juce::String& windowId, const juce::String& property)
{
    const auto printed = run ({ "xprop", "-id", windowId, property }).trim();
    const auto afterName = printed.fromFirstOccurrenceOf (property, false, false);
    return afterName.fromFirstOccurrenceOf ("=", false, false).trim().isNotEmpty()
               ? afterName.fromFirstOccurrenceOf ("=", false, false).trim()
               : afterName.fromFirstOccurrenceOf (":", false, false).trim();
}

bool sameWindow (const juce::String& a, const juce::String& b)
{
    return a.isNotEmpty() && windowNumber (a) == windowNumber (b);
}

int linesStartingWith (const juce::File& log, const juce::String& start)
{
    int count = 0;
    for (auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
        count += line.startsWith (start) ? 1 : 0;
    return count;
}

juce::File demoProgram()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("ZelphoranDemo");
}

static juce::File logFile (const juce::String& name)
{
    const juce::File output (ZELPHORAN_TEST_OUTPUT_DIR);
    output.createDirectory();
    auto file = output.getChildFile (name);
    file.deleteFile();
    return file;
}

DemoProcess::DemoProcess (const juce::String& logName, const juce::StringArray& options)
    : log (logFile (logName))
{
    // Through a shell, so that the output goes to a file that the test reads while
    // the program runs; exec keeps the program's own process id and exit status. The
    // program is also told to end when the test process does, however it ends (a
    // crash, a kill), where setpriv can tell it so.
    // Its remembered lines (the window's size, a chosen port) are its own, beside its log.
    juce::StringArray command{
        "sh",
        "-c",
        "log=\"$1\"; shift; export XDG_STATE_HOME=\"$log.state\"; rm -rf \"$XDG_STATE_HOME\"; "
        "if command -v setpriv > /dev/null; then set -- setpriv --pdeathsig TERM \"$@\"; fi; "
        "exec \"$@\" > \"$log\" 2>&1",
        "sh",
        log.getFullPathName(),
        demoProgram().getFullPathName()};
    command.addArray (options);
    isStarted = process.start (command, 0);
}

DemoProcess::~DemoProcess()
{
    if (process.isRunning())
        process.kill();
    process.waitForProcessToFinish (5000);
}

int DemoProcess::processId()
{
    if (pid == 0 && waitForLine ("Zelphoran demo: process ", 15000))
        for (auto& line : juce::StringArray::fromLines (output()))
            if (line.startsWith ("Zelphoran demo: process "))
                pid = line.fromLastOccurrenceOf (" ", false, false).getIntValue();
    return pid;
}

juce::String DemoProcess::findWindow (const juce::String& title, int timeoutMs)
{
    const int id = processId();
    return id != 0 ? DesktopTest::findWindow (title, timeoutMs, id) : juce::String();
}

bool DemoProcess::closeWindow (const juce::String& title)
{
    return closeWithWindowManager (findWindow (title, 5000));
}

bool DemoProcess::sendSignal (int signalNumber)
{
    const int id = processId();
    return id != 0 && ::kill (id, signalNumber) == 0;
}

bool DemoProcess::waitForLine (const juce::String& text, int timeoutMs) const
{
    return waitUntil ([&] { return log.loadFileAsString().contains (text); }, timeoutMs);
}
} // namespace DesktopTest
