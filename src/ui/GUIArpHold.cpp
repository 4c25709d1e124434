// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIArpHold.h"

#include "PanelLayout.h"

// Pairs value 0 with the low picture and 1 with the high.
GUIArpHold::GUIArpHold()
    : GUILever ("arp-hold", PanelLayout::FocusOrder::arpHold, { { 0, lowPicture() }, { 1, highPicture() } })
{
}
