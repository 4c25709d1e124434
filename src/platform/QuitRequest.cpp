// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitRequest.h"

#include <atomic>

namespace
{
// Keeps the quit request in one process-wide flag.
std::atomic<bool> pendingQuit { false };
static_assert (std::atomic<bool>::is_always_lock_free, "read from a signal handler");
}

bool QuitRequest::isPending() noexcept
{
    return pendingQuit.load (std::memory_order_acquire);
}

void QuitRequest::setPending (bool pending) noexcept
{
    pendingQuit.store (pending, std::memory_order_release);
    // Stored before the wake, so a woken waiter finds it true; clearing wakes nobody.
    if (pending)
        wakeWaiters();
}
