// SPDX-License-Identifier: GPL-3.0-or-later
// zelphoran: the command-line tool's entry point.

#include "Console.h"
#include "ZelphoranTool.h"
#include "midi/MidiService.h"
#include "platform/FileOutput.h"
#include "platform/ProcessInfo.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>

namespace
{
/** One of the two standard streams. Once a write has failed (the reader of a pipe
    went away, the disk is full, the terminal was closed) nothing more is written
    there: the command goes on, an update above all, and the failure is told at the
    end. */
struct Stream
{
    Console::Stream which;
    std::atomic<int> failure { 0 };
    juce::CriticalSection lock;

    void write (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);
        if (failure == 0)
            failure = Console::write (which, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
};

Stream standardOutput { Console::Stream::output }, standardError { Console::Stream::error };
} // namespace

int main (int argc, char* argv[])
{
    // Ctrl-C, a closed terminal or console, and a polite kill all end a command the
    // same way: at its next safe point, with the instrument left where it can be taken
    // up again.
    Console::installQuitHandlers();
    const auto arguments = ProcessInfo::arguments (argc, argv);

    int status = 0;
    bool closedOutputEndsQuietly = false;
    {
        // The settings reads wait in JUCE's message loop: this thread is its message thread.
        juce::MessageManager::getInstance();

        ZelphoranTool::Context context;
        context.out = [] (const juce::String& text) { standardOutput.write (text); };
        context.err = [] (const juce::String& text) { standardError.write (text); };
        context.outputIsTerminal = Console::isTerminal (Console::Stream::output);
        context.inputIsTerminal = Console::inputIsTerminal();
        context.readLine = [] { return Console::readLine(); };
        context.terminalWidth = Console::terminalWidth();
        context.programFolder = ProcessInfo::programFile().getParentDirectory();
        context.outputFailure = [] { return standardOutput.failure.load(); };
        context.outputClosed = [] { return Console::outputClosed(); };

        status = ZelphoranTool::run (arguments, context);
        closedOutputEndsQuietly = context.closedOutputEndsQuietly;

        juce::MessageManager::deleteInstance();
    }
    juce::DeletedAtShutdown::deleteAll();

    // What could not be written is an error too, told where it can still be read;
    // but a filter whose reader went (monitor | head -1) ends quietly, as filters do.
    const bool readerWent = standardOutput.failure == EPIPE && closedOutputEndsQuietly;
    if (standardOutput.failure != 0 && !readerWent)
    {
        standardError.write ("zelphoran: cannot write to the standard output: "
                             + FileOutput::reason (standardOutput.failure) + "\n");
        if (status == ZelphoranTool::done)
            status = ZelphoranTool::failed;
    }

    if (status == ZelphoranTool::interrupted)
        status = Console::interruptedStatus (status);
    Console::finished();
    MidiService::releaseSystem();
    return status;
}
