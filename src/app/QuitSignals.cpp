// SPDX-License-Identifier: GPL-3.0-or-later
// What every system shares; the handlers in QuitSignalsPosix.cpp or QuitSignalsWindows.cpp.
#include "QuitSignals.h"

bool QuitSignals::enabled = false;

void QuitSignals::quitRequested()
{
    if (handler)
        handler();
}
