// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a console's control events come on a thread of the system's, which sets an
// event that the wait sleeps on.
#include "QuitRequest.h"

#include <windows.h>

namespace
{
HANDLE quitEvent()
{
    // Manual reset: once asked for, every wait from then on returns at once.
    static const HANDLE event = CreateEventW (nullptr, TRUE, FALSE, nullptr);
    return event;
}
} // namespace

void QuitRequest::wakeWaiters() noexcept
{
    if (auto event = quitEvent())
        SetEvent (event);
}

bool QuitRequest::waitFor (int timeoutMs)
{
    auto event = quitEvent();
    if (isPending() || event == nullptr)
        return isPending();
    // A request cleared since (tests do) left the event set; one that comes after the
    // reset sets it again.
    ResetEvent (event);
    if (isPending())
        return true;
    WaitForSingleObject (event, timeoutMs < 0 ? INFINITE : (DWORD) timeoutMs);
    return isPending();
}
