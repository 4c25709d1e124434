// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUILever.h"

/**
    The audio gate threshold lever: High, Medium, Low (values 0, 1, 2).

    A click (or Space) moves it to the next position and broadcasts ActionCode::audioGate with the
    new value; Up and Down move it one position and broadcast the same.
    setAudioGateThreshold only moves it.
*/
class GUIInputGain final : public GUILever
{
public:
    GUIInputGain();

    /** Shows the value without broadcasting; a value outside 0..2 is kept but not shown. */
    void setAudioGateThreshold (int value) { showValue (value); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIInputGain)
};
