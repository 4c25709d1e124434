// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUILever.h"

/**
    The LFO key retrigger lever: Off (low) or On (high).

    A click (or Space) flips it and broadcasts ActionCode::lfoRetrigger with 0 or 1; Up and Down move
    it to On and Off and broadcast the same. setRetrig only moves it.
*/
class GUILFO final : public GUILever
{
public:
    GUILFO();

    /** Shows the state without broadcasting. */
    void setRetrig (bool state) { showValue (state ? 1 : 0); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUILFO)
};
