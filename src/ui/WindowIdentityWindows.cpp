// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the task bar shows the title JUCE gives the window and groups it by the
// program; nothing to add.
#include "WindowIdentity.h"

void WindowIdentity::apply (juce::Component&) {}
