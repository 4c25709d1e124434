// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real processes of the program on the test display, driven as a person drives
// them: windows found by their titles, clicked and closed through the window
// manager, and their console output read from a log file.

#include <juce_core/juce_core.h>

#include <functional>

namespace DesktopTest
{
/** Runs a command and returns what it printed. */
juce::String run (const juce::StringArray& command);

/** Waits until condition holds, looking every 50 ms; false after timeoutMs. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

/** The X id of a window with exactly this title (of this process, when pid is not
    0), looked for until timeoutMs has passed (0: one look); empty when there is none. */
juce::String findWindow (const juce::String& title, int timeoutMs, int pid = 0);

/** Asks the window manager to close the window, as its close button does. */
bool closeWithWindowManager (const juce::String& windowId);

/** Clicks at a point of the window's own area, as a person with a mouse does. */
void clickInWindow (const juce::String& window, int x, int y);

/** Asks the window manager to activate the window, as Alt+Tab or a task bar button does. */
bool activateWithWindowManager (const juce::String& windowId);

/** The window that the window manager has made the active one (_NET_ACTIVE_WINDOW). */
juce::String activeWindow();

/** Whether the first window lies above the second in the window manager's stack
    (_NET_CLIENT_LIST_STACKING); false when either is not in it. */
bool isAbove (const juce::String& upperWindowId, const juce::String& lowerWindowId);

/** One property of the window, as xprop prints it after the property's name and type. */
juce::String windowProperty (const juce::String& windowId, const juce::String& property);

/** Whether the two ids, each in decimal or in hex, name the same window. */
bool sameWindow (const juce::String& a, const juce::String& b);

/** The number of lines of the file that start with this text. */
int linesStartingWith (const juce::File& log, const juce::String& start);

/** The demo program beside the test programs. */
juce::File demoProgram();

/**
    The demo program started with options, its output going to a log file. The
    process is killed when this goes, whatever the test's outcome, so that a failed
    test leaves no program behind to disturb the next one.
*/
class DemoProcess final
{
public:
    DemoProcess (const juce::String& logName, const juce::StringArray& options = {});
    ~DemoProcess();

    bool started() const noexcept { return isStarted; }
    bool isRunning() { return process.isRunning(); }
    /** Waits for the program to end by itself; false if it still runs after timeoutMs. */
    bool waitForExit (int timeoutMs) { return process.waitForProcessToFinish (timeoutMs); }
    juce::uint32 exitCode() { return process.getExitCode(); }

    juce::String output() const { return log.loadFileAsString(); }
    bool waitForLine (const juce::String& text, int timeoutMs = 15000) const;

    /** A window of this program (other tests may show windows of the same title). */
    juce::String findWindow (const juce::String& title, int timeoutMs);
    /** Closes the window of this program with this title through the window manager. */
    bool closeWindow (const juce::String& title);
    /** Sends the program a signal, as a terminal or a desktop does. */
    bool sendSignal (int signalNumber);

    const juce::File log;

private:
    int processId();

    juce::ChildProcess process;
    bool isStarted = false;
    int pid = 0;
};
} // namespace DesktopTest
