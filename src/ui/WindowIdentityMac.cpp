// SPDX-License-Identifier: GPL-3.0-or-later
// macOS: the Dock knows the program by its bundle, not by its windows; nothing to add.
// Not built on the project's machines (no SDK there).
#include "WindowIdentity.h"

void WindowIdentity::apply (juce::Component&) {}
