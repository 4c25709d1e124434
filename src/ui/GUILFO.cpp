// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUILFO.h"

#include "PanelLayout.h"

// Sets up a two-place lever with value 0 below value 1.
GUILFO::GUILFO()
    : GUILever ("lfo-retrigger", PanelLayout::FocusOrder::lfo, { { 0, lowPicture() }, { 1, highPicture() } })
{
}
