// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUIPushButton.h"

/** The push button that opens the product web page in the default browser; it broadcasts nothing. */
class GUIWebLink final : public GUIPushButton
{
public:
    GUIWebLink();

private:
    void clicked() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIWebLink)
};
