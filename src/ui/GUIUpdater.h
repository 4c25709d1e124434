// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUIPushButton.h"

/** The push button that asks for a firmware update: a click broadcasts ActionCode::firmwareUpdate. */
class GUIUpdater final : public GUIPushButton
{
public:
    GUIUpdater();

private:
    void clicked() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIUpdater)
};
