// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The tool's console, which differs between systems (ConsolePosix.cpp,
    ConsoleWindows.cpp): its quit requests, its streams and their width. Its
    arguments are ProcessInfo's, as the editor's.

    Quit requests end a command at its next safe point, with the instrument left where
    it can be taken up again: on POSIX systems SIGINT (Ctrl-C), SIGTERM (a polite kill)
    and SIGHUP (a closed terminal or SSH connection); on Windows Ctrl-C, Ctrl-Break, a
    closed console window and the session's end. A second request ends the program at
    once.

    The standard streams carry bytes as they are: a SysEx file written to or read from
    them gets no carriage return added nor taken away, and text is UTF-8 (on a Windows
    console it is shown in its own characters).
*/
namespace Console
{
    enum class Stream
    {
        output,
        error
    };

    /** Installs the handlers of the quit requests: each sets QuitRequest. */
    void installQuitHandlers();

    /** Windows: what a console's control event (CTRL_C_EVENT, CTRL_BREAK_EVENT,
        CTRL_CLOSE_EVENT, ...) does; the system calls it on a thread of its own. True
        when the event was taken. (Also for tests, where Wine cannot deliver events.) */
    bool controlEvent (unsigned long event);

    /** The exit status for a command that ended with `interrupted`: 130 for Ctrl-C,
        129 for a hang-up (a closed terminal or console), 143 for a termination (a kill,
        the session's end). */
    int interruptedStatus (int status);

    /** Called once the command has ended and said its last word: a closed console
        waits for this before Windows ends the process. */
    void finished();

    bool isTerminal (Stream stream);
    bool inputIsTerminal();

    /** The terminal's width in columns; 0 when the output is no terminal. */
    int terminalWidth();

    /** Writes all the bytes; 0, or the error number (errno's numbering) of the write
        that failed. */
    int write (Stream stream, const char* bytes, size_t size);

    /** True once the reader of the standard output has gone (a pipe's other end closed,
        a terminal hung up), told without writing; false where it cannot be told (a file,
        and on Windows, where only a write tells). */
    bool outputClosed();

    /** One line of the person's answer; empty at the end of the input. */
    juce::String readLine();
}
