// SPDX-License-Identifier: GPL-3.0-or-later
// X11 (Linux): events that Xlib already queued, handed to JUCE; the end of the display.

#include "WindowEventPump.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
/** The X connection among the descriptors JUCE's event loop watches: the one that is
    not the message queue's unnamed socket pair. */
int findDisplayConnection()
{
    for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        sockaddr_storage address {};
        socklen_t length = sizeof (address);
        if (getpeername (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            continue;

        if (address.ss_family != AF_UNIX)
            return fd;   // a display reached over the network

        // An unnamed peer is the message queue's own socket pair.
        if (length > (socklen_t) offsetof (sockaddr_un, sun_path))
            return fd;
    }
    return -1;
}

/** The display's X server has gone (it ended, or its connection broke): Xlib ends the
    process once this returns, and JUCE's own handler only asks its loop to stop
    first, so that the program would end in the middle of its work with its leak
    reports and assertions. It says so in one line instead, and ends with status 1. */
int displayWentAway (Display*)
{
    static const char line[] = "Zelphoran Connection: the display went away (its X server ended); ending.\n";
    [[maybe_unused]] const auto written = write (STDERR_FILENO, line, sizeof (line) - 1);
    _exit (1);
}
} // namespace

WindowEventPump::WindowEventPump()
{
    // After JUCE's own handler, which a window's creation installs.
    XSetIOErrorHandler (&displayWentAway);
    displayFd = findDisplayConnection();
    if (displayFd >= 0)
        startTimer (50);
}

void WindowEventPump::timerCallback()
{
    // The callback reads only what is already queued and returns at once otherwise.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (displayFd);
}
