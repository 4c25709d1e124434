// SPDX-License-Identifier: GPL-3.0-or-later
// macOS: nothing waits; the system delivers events and repaints itself. Not built on
// the project's machines (no SDK there).

#include "WindowEventPump.h"

WindowEventPump::WindowEventPump() {}

void WindowEventPump::handleAsyncUpdate() {}
void WindowEventPump::release() {}
