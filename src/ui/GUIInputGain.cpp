// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIInputGain.h"

#include "PanelLayout.h"

GUIInputGain::GUIInputGain()
    // From the bottom of the slot up: values 2, 1, 0.
    : GUILever ("audio-gate", PanelLayout::FocusOrder::inputGain,
                { { 2, lowPicture() }, { 1, centrePicture() }, { 0, highPicture() } })
{
}
