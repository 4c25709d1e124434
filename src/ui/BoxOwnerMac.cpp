// SPDX-License-Identifier: GPL-3.0-or-later
// macOS: JUCE's modal windows float above the program's other windows already, and
// the Dock shows the program, not its windows; nothing to add. Not built on the
// project's machines (no SDK there).
#include "BoxOwner.h"

void BoxOwner::attach (juce::Component&) {}

BoxOwner::ChooserScope::ChooserScope() {}
BoxOwner::ChooserScope::~ChooserScope() = default;
