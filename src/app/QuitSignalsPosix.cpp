// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX signals, on every system but Windows; how they wake the message thread in
// QuitSignalsLinux.cpp or QuitSignalsMac.cpp.
#include "QuitSignals.h"

#include "QuitSignalsWake.h"

#include "platform/QuitRequest.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace
{
constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

// What the handler touches: a lock-free flag and the wake.
std::atomic<bool> signalled { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set in a signal handler");

extern "C" void onQuitSignal (int signalNumber)
{
    if (signalled.exchange (true))
        _exit (128 + signalNumber);

    // Seen at once by a search, a settings read, an update's wait; the message
    // thread does the rest once it is woken.
    QuitRequest::setPending (true);
    QuitSignalsWake::wake();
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

    if (! QuitSignalsWake::start ([this] { quitRequested(); }))
        return;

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

    QuitSignalsWake::stop();
}
