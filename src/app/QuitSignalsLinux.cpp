// SPDX-License-Identifier: GPL-3.0-or-later
// Linux (and the BSDs): JUCE's message loop watches descriptors (LinuxEventLoop), so the
// handler wakes it through a pipe.
#include "QuitSignalsWake.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The write end is what the handler touches: a plain int.
int wakePipe[2] = { -1, -1 };
} // namespace

bool QuitSignalsWake::start (std::function<void()> onWake)
{
    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [onWake = std::move (onWake)] (int)
    {
        char bytes[16];
        while (::read (wakePipe[0], bytes, sizeof (bytes)) > 0)
        {
        }
        onWake();
    });
    return true;
}

void QuitSignalsWake::wake()
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (wakePipe[1], &byte, 1);
    errno = savedErrno;
}

void QuitSignalsWake::stop()
{
    if (wakePipe[0] < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}
