// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIAftertouchSelector.h"

#include "PanelLayout.h"

GUIAftertouchSelector::GUIAftertouchSelector()
    // From the bottom of the slot up, values 2, 1, 0: the curve rising slowly then
    // steeply, the one rising fast then flattening, the straight line.
    : GUILever ("aftertouch-curve", PanelLayout::FocusOrder::aftertouch,
                { { 2, lowPicture() }, { 1, centrePicture() }, { 0, highPicture() } })
{
}
