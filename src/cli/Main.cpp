// zelphoran: the command-line tool's entry point.

#include "FileOutput.h"
#include "ZelphoranTool.h"
#include "platform/QuitRequest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
std::atomic<int> quitSignal { 0 };

void interrupt (int signalNumber)
{
    // The first signal lets the command end at its next safe point (an upload is given
    // up as the editor's Cancel does); a second one ends the program at once.
    if (QuitRequest::isPending())
        _exit (128 + signalNumber);
    quitSignal = signalNumber;
    QuitRequest::setPending (true);
}

/** One of the two standard streams. Once a write has failed (the reader of a pipe
    went away, the disk is full, the terminal was closed) nothing more is written
    there: the command goes on, an update above all, and the failure is told at the
    end. */
struct Stream
{
    int fd;
    std::atomic<int> failure { 0 };
    juce::CriticalSection lock;

    void write (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);
        if (failure != 0)
            return;

        const char* bytes = text.toRawUTF8();
        auto left = text.getNumBytesAsUTF8();
        while (left > 0)
        {
            const auto written = ::write (fd, bytes, left);
            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                failure = errno;
                return;
            }
            bytes += written;
            left -= (size_t) written;
        }
    }
};

Stream standardOutput { STDOUT_FILENO }, standardError { STDERR_FILENO };
} // namespace

int main (int argc, char* argv[])
{
    // Ctrl-C, a closed terminal or SSH connection, and a polite kill all end a command
    // the same way: at its next safe point, with the instrument left where it can be
    // taken up again.
    for (int s : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction action {};
        action.sa_handler = interrupt;
        sigemptyset (&action.sa_mask);
        sigaction (s, &action, nullptr);
    }
    // A closed pipe is a failed write, not the end of an update.
    std::signal (SIGPIPE, SIG_IGN);

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    int status = 0;
    {
        // The settings reads wait in JUCE's message loop: this thread is its message thread.
        juce::MessageManager::getInstance();

        ZelphoranTool::Context context;
        context.out = [] (const juce::String& text) { standardOutput.write (text); };
        context.err = [] (const juce::String& text) { standardError.write (text); };
        context.outputIsTerminal = isatty (STDOUT_FILENO) != 0;
        context.inputIsTerminal = isatty (STDIN_FILENO) != 0;
        context.readLine = []
        {
            char line[256];
            return std::fgets (line, sizeof (line), stdin) != nullptr ? juce::String::fromUTF8 (line) : juce::String();
        };
        struct winsize size {};
        if (ioctl (STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
            context.terminalWidth = size.ws_col;
        context.programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

        status = ZelphoranTool::run (arguments, context);

        juce::MessageManager::deleteInstance();
    }
    juce::DeletedAtShutdown::deleteAll();

    // What could not be written is an error too, told where it can still be read.
    if (standardOutput.failure != 0)
    {
        standardError.write ("zelphoran: cannot write to the standard output: "
                             + FileOutput::reason (standardOutput.failure) + "\n");
        if (status == ZelphoranTool::done)
            status = ZelphoranTool::failed;
    }

    if (status == ZelphoranTool::interrupted && quitSignal != SIGINT && quitSignal != 0)
        status = 128 + quitSignal;
    return status;
}
