// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX: the request writes a byte to a pipe (write() is safe in a signal handler), and
// a wait polls the pipe's other end.
#include "QuitRequest.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace
{
std::atomic<int> readEnd { -1 }, writeEnd { -1 };
static_assert (std::atomic<int>::is_always_lock_free, "read from a signal handler");

void makePipe()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        for (int fd : fds)
        {
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        }
        readEnd = fds[0];
        writeEnd = fds[1];
    });
}
} // namespace

void QuitRequest::wakeWaiters() noexcept
{
    const int fd = writeEnd.load();
    if (fd >= 0)
        [[maybe_unused]] const auto written = ::write (fd, "q", 1);
}

bool QuitRequest::waitFor (int timeoutMs)
{
    // Made before the flag is read: a request from then on finds the pipe to write to.
    makePipe();
    const int fd = readEnd.load();
    if (fd < 0)
        return isPending();

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (;;)
    {
        if (isPending())
            return true;
        const int left = timeoutMs < 0 ? -1 : juce::jmax (0, (int) (end - juce::Time::getMillisecondCounter()));
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll (&p, 1, left);
        if (ready == 0)
            return isPending();
        if (ready > 0)
        {
            // A request, or news for the waiter to look at: the wait ends, as on Windows.
            // A byte left by a request cleared since (tests do) ends one wait early, which
            // the waiter's loop takes as any other look.
            char bytes[64];
            while (::read (fd, bytes, sizeof (bytes)) > 0)
            {
            }
            return isPending();
        }
        else if (errno != EINTR)
            return isPending();
    }
}
