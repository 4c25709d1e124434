// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUILever.h"

/**
    The velocity response lever: straight line, fast-then-flat curve, slow-then-steep
    curve (values 0, 1, 2).

    A click (or Space) moves it to the next position and broadcasts ActionCode::velocityCurve with the
    new value; Up and Down move it one position and broadcast the same. setCurb only
    moves it.
*/
class GUIVelocitySelector final : public GUILever
{
public:
    GUIVelocitySelector();

    /** Shows the value without broadcasting; a value outside 0..2 is kept but not shown. */
    void setCurb (int value) { showValue (value); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIVelocitySelector)
};
