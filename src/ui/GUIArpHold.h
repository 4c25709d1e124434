// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUILever.h"

/**
    The arpeggiator hold lever: Off (low) or On (high).

    A click (or Space) flips it and broadcasts ActionCode::arpHold with 0 or 1; Up and Down move
    it to On and Off and broadcast the same. setArpHold only moves it.
*/
class GUIArpHold final : public GUILever
{
public:
    GUIArpHold();

    /** Shows the state without broadcasting. */
    void setArpHold (bool state) { showValue (state ? 1 : 0); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIArpHold)
};
