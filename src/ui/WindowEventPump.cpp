// SPDX-License-Identifier: GPL-3.0-or-later
// What every window system shares; the rest in WindowEventPump<system>.cpp.
#include "WindowEventPump.h"

WindowEventPump::~WindowEventPump()
{
    release();
    cancelPendingUpdate();
}
