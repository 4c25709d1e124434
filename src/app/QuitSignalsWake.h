// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

/**
    How a quit signal that QuitSignalsPosix.cpp's handler caught reaches the message
    thread: one source per message loop (QuitSignalsLinux.cpp, QuitSignalsMac.cpp),
    chosen by the build.
*/
namespace QuitSignalsWake
{
    /** Gets ready: after each wake(), onWake is called on the message thread (once for
        wakes close together). False when it cannot: the signals are then left to the
        system. */
    bool start (std::function<void()> onWake);

    /** Called in the signal handler: does only what a signal handler may. */
    void wake();

    /** Ends it: once this has returned, onWake is not called any more. */
    void stop();
}
