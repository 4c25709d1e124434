// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The user's wish to end the program, as the long-running steps see it.

    JUCE's modal loops stop handling anything once a quit message has been taken,
    so the application never posts one while a search, a settings read, an update
    or a message box is running. It records the request here instead, closes the
    modal windows, and quits when the outermost step has returned. The steps look
    at the flag at their own safe points: a search stops at its next look, a box
    asked for from then on is answered as if cancelled, an upload is given up as
    its Cancel button does, and no new step starts.

    Any thread may read the flag; a command-line program sets it from its interrupt
    handler, which is why it is a lock-free atomic and nothing more.
*/
namespace QuitRequest
{
    /** True once quitting was asked for. */
    bool isPending() noexcept;

    /** Records the request (true), or clears it (false: tests, between cases). Safe
        in a signal handler: a waitFor() on another thread returns then. */
    void setPending (bool pending) noexcept;

    /** Sleeps until quitting is asked for or timeoutMs has passed (-1: no time limit);
        true when it was asked for. For a command-line program's main thread, which
        has no message loop to wake it (QuitRequestWait<family>.cpp: a pipe that the
        request writes to on POSIX, an event on Windows). */
    bool waitFor (int timeoutMs);

    /** Ends the waits now: setPending (true) calls it, and so may news that a waiter
        must look at (it finds no request and goes on). Safe in a signal handler. */
    void wakeWaiters() noexcept;
}
