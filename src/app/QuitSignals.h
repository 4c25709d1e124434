// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    The system's requests to quit taken as the window's close button: the request is
    recorded at once, so that every running step sees it at its next safe point, and
    handed to the message thread, which closes the modal windows and quits as the
    close button does.

    On POSIX systems (QuitSignalsPosix.cpp) these are SIGINT, SIGTERM and SIGHUP
    (Ctrl-C in the terminal, a desktop's logout, a closed terminal or SSH connection),
    handed over through the message loop's wake (QuitSignalsWake.h).
    JUCE's own keyboard-break handler must not stay there: its dispatch loop would post
    a quit message for ever, and JUCE's modal loops stop working once one has been
    taken. Made after JUCE's message manager, which installs that handler.

    On Windows (QuitSignalsWindows.cpp) they are the console's Ctrl-C, Ctrl-Break and
    close events, when the editor was started from a console; the session's end
    reaches the application as WM_QUERYENDSESSION, through JUCE.

    A second signal of the same request ends the process at once, for a program that
    no longer answers.
*/
class QuitSignals final
{
public:
    /** Installs the handlers; onQuit is called on the message thread. */
    explicit QuitSignals (std::function<void()> onQuit);
    /** Puts the system's default handlers back. */
    ~QuitSignals();

    /** Hands the request to the application; called on the message thread. */
    void quitRequested();

    /** Whether the application object should install them (set by the entry points,
        not by tests that make the application object in-process). */
    static bool enabled;

private:
    std::function<void()> handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitSignals)
};
