// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIVelocitySelector.h"

#include "PanelLayout.h"

GUIVelocitySelector::GUIVelocitySelector()
    // From the bottom of the slot up, values 2, 1, 0: the curve rising slowly then
    // steeply, the one rising fast then flattening, the straight line.
    : GUILever ("velocity-curve", PanelLayout::FocusOrder::velocity,
                { { 2, lowPicture() }, { 1, centrePicture() }, { 0, highPicture() } })
{
}
