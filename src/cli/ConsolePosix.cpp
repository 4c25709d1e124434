// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include "platform/QuitRequest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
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

int descriptor (Console::Stream stream)
{
    return stream == Console::Stream::output ? STDOUT_FILENO : STDERR_FILENO;
}
} // namespace

void Console::installQuitHandlers()
{
    for (int s : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction action {};
        action.sa_handler = interrupt;
        sigemptyset (&action.sa_mask);
        sigaction (s, &action, nullptr);
    }
    // A closed pipe is a failed write, not the end of an update.
    std::signal (SIGPIPE, SIG_IGN);
}

int Console::interruptedStatus (int status)
{
    const int s = quitSignal;
    return s != SIGINT && s != 0 ? 128 + s : status;
}

void Console::finished() {}

bool Console::controlEvent (unsigned long)
{
    return false;   // POSIX systems send signals instead
}

bool Console::isTerminal (Stream stream)
{
    return isatty (descriptor (stream)) != 0;
}

bool Console::inputIsTerminal()
{
    return isatty (STDIN_FILENO) != 0;
}

int Console::terminalWidth()
{
    struct winsize size {};
    if (ioctl (STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        return size.ws_col;
    return 0;
}

int Console::write (Stream stream, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (descriptor (stream), bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        size -= (size_t) written;
    }
    return 0;
}

bool Console::outputClosed()
{
    // A pipe whose reader has gone reports an error to poll, whatever was asked for.
    pollfd output{STDOUT_FILENO, 0, 0};
    return poll (&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

juce::String Console::readLine()
{
    char line[256];
    return std::fgets (line, sizeof (line), stdin) != nullptr ? juce::String::fromUTF8 (line) : juce::String();
}
