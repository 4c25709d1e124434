// SPDX-License-Identifier: GPL-3.0-or-later
// X11 (Linux): events that Xlib already queued, handed to JUCE; the end of the display.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowEventPump.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlib.h>
#include <atomic>
#include <utility>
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

// The pump that Xlib's after function tells (the main window's), and the after
// function it replaced. The function stays installed once set: Xlib has one display
// for the process, and a later pump is told instead.
std::atomic<juce::AsyncUpdater*> currentPump { nullptr };
int (*previousAfterFunction) (Display*) = nullptr;
bool afterFunctionInstalled = false;

/** Xlib calls this after each of its requests, with the display unlocked: whatever the
    request read from the socket besides its reply now waits in Xlib's queue, where
    JUCE's watch of the socket does not see it. It only asks for a look on the message
    thread once the current work is done; the look itself makes no request, so it asks
    for no further look. */
int afterXRequest (Display* display)
{
    if (previousAfterFunction != nullptr)
        previousAfterFunction (display);
    if (auto* pump = currentPump.load())
        pump->triggerAsyncUpdate();
    return 0;
}
} // namespace

WindowEventPump::WindowEventPump()
{
    // After JUCE's own handler, which a window's creation installs.
    XSetIOErrorHandler (&displayWentAway);
    displayFd = findDisplayConnection();

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (displayFd < 0 || display == nullptr)
        return;

    if (! std::exchange (afterFunctionInstalled, true))
        previousAfterFunction = XSetAfterFunction (display, &afterXRequest);
    currentPump = this;
    // One look now: the window's creation has made requests already.
    triggerAsyncUpdate();
}

void WindowEventPump::release()
{
    juce::AsyncUpdater* self = this;
    currentPump.compare_exchange_strong (self, nullptr);
}

void WindowEventPump::handleAsyncUpdate()
{
    // Reads only what is already queued and returns at once otherwise.
    if (displayFd >= 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (displayFd);
}
