// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitSignals.h"

#include "platform/QuitRequest.h"

#include <windows.h>

#include <atomic>

namespace
{
std::atomic<bool> requested { false };

// Read and cleared on the message thread only; the console's thread merely posts.
QuitSignals* current = nullptr;
// Manual reset: set once the handlers are gone, which is after the ports were closed.
juce::WaitableEvent closed (true);

BOOL WINAPI onConsoleEvent (DWORD event)
{
    switch (event)
    {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }

    // A second request ends the program at once, for a program that no longer answers.
    if (requested.exchange (true))
        ExitProcess (128 + 2);

    QuitRequest::setPending (true);
    juce::MessageManager::callAsync ([] { if (current != nullptr) current->quitRequested(); });

    // Windows ends the process as soon as this returns from a closed console or the
    // session's end: give the program its few seconds to close the ports first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        closed.wait (4500);
    return TRUE;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit) : handler (std::move (onQuit))
{
    requested = false;
    current = this;
    closed.reset();

    // A window program started from a console has none of its own: join the one it was
    // started from, so that Ctrl-C there closes it as the close button does.
    AttachConsole (ATTACH_PARENT_PROCESS);
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
}

QuitSignals::~QuitSignals()
{
    SetConsoleCtrlHandler (onConsoleEvent, FALSE);
    current = nullptr;
    closed.signal();
}
