// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiService.h"

#include <juce_core/juce_core.h>

#include <functional>

/**
    The `zelphoran` command-line tool: the editor's search, settings and firmware
    update without a window, for scripts, settings files and machines without a
    screen.

    Exit status: 0 done, 1 the instrument was not found or did not answer, or a
    file or the output could not be written, 2 bad arguments or a bad file, 3 the
    computer has no MIDI system, 130
    interrupted (the program's entry gives 128 + the signal's number for a hang-up
    or a termination).
*/
namespace ZelphoranTool
{
    enum Status
    {
        done = 0,
        failed = 1,
        badInput = 2,
        noMidiSystem = 3,
        interrupted = 130
    };

    /** Where the tool writes, and what it runs against. */
    struct Context
    {
        /** Standard output and standard error; called from any thread. */
        std::function<void (const juce::String&)> out, err;
        /** Draws the update's progress as one line redrawn in place. */
        bool outputIsTerminal = false;
        /** The MIDI service when not --demo; null for the system's. */
        MidiService* midi = nullptr;
        /** The folder that holds the program: the default firmware file lies there. */
        juce::File programFolder;
        /** The --demo instrument's state file; empty for the default place. */
        juce::File demoStateFile;
        /** The standard input is a terminal: the update asks before it starts. */
        bool inputIsTerminal = false;
        /** Reads one line of the person's answer; empty at the end of the input. */
        std::function<juce::String()> readLine;
        /** The terminal's width in columns (0: unknown). */
        int terminalWidth = 0;
        /** Where the update keeps the settings it saves first; empty for the default place. */
        juce::File backupFolder;
        /** The error number (errno's numbering) of the first write to the standard output
            that failed; 0 while none has. */
        std::function<int()> outputFailure = [] { return 0; };
        /** True once nobody reads the standard output any more (the reader of a pipe has
            gone), told without writing to it; false where the system cannot tell. */
        std::function<bool()> outputClosed = [] { return false; };
        /** Set by a command that ends as a filter does once nobody reads it (monitor): a
            reader that went is then the end of it, no failure. */
        bool closedOutputEndsQuietly = false;
    };

    /** The program's version, and the version of the firmware file it ships with. */
    juce::String programVersion();
    juce::String shippedFirmwareVersion();

    /** Runs one command line (without the program's name). With --json, an error is a
        document too: {"error": the message, "status": the exit status}. */
    int run (const juce::StringArray& arguments, Context& context);

    /** run without the JSON document of an error. */
    int runLine (const juce::StringArray& arguments, Context& context);
}
