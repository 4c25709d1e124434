// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitSignals.h"

#include "platform/QuitRequest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

bool QuitSignals::enabled = false;

namespace
{
constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

// The write end is what the handler touches: a plain int and a lock-free flag.
int wakePipe[2] = { -1, -1 };
std::atomic<bool> signalled { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set in a signal handler");

extern "C" void onQuitSignal (int signalNumber)
{
    if (signalled.exchange (true))
        _exit (128 + signalNumber);

    // Seen at once by a search, a settings read, an update's wait; the message
    // thread does the rest when it reads the pipe.
    QuitRequest::setPending (true);

    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (wakePipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler (int signalNumber, void (*handler) (int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (signalNumber, &action, nullptr);
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit) : handler (std::move (onQuit))
{
    signalled = false;

    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [this] (int)
    {
        char bytes[16];
        while (::read (wakePipe[0], bytes, sizeof (bytes)) > 0)
        {
        }
        quitRequested();
    });

    for (auto s : handledSignals)
        setHandler (s, onQuitSignal);

    // A window program's console may be a pipe whose reader has gone: a line
    // written there must not end the program.
    std::signal (SIGPIPE, SIG_IGN);
}

QuitSignals::~QuitSignals()
{
    for (auto s : handledSignals)
        setHandler (s, SIG_DFL);

    if (wakePipe[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
        ::close (wakePipe[0]);
        ::close (wakePipe[1]);
        wakePipe[0] = wakePipe[1] = -1;
    }
}

void QuitSignals::quitRequested()
{
    if (handler)
        handler();
}
