// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Holds a panel laid out at fixed pixel positions and shows it at any size: scaled
    evenly to the largest size that fits, kept at its aspect ratio and centred, with
    black beside it where the window's shape differs (a maximised window). The panel
    keeps its own size and coordinates; only how it is drawn and where the mouse
    falls on it change. Above scale 1 the panel's pictures are drawn from their 2x
    twins (ButtonPictures::forScale reads the scale of the drawing).
*/
class ScaledPanel final : public juce::Component
{
public:
    /** Shows the panel (not owned, outliving this) laid out at designWidth x designHeight. */
    ScaledPanel (juce::Component& panel, int designWidth, int designHeight);
    ~ScaledPanel() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** How many pixels of this component one unit of the panel takes now. */
    float getScale() const noexcept { return scale; }

private:
    juce::Component& panel;
    const int designWidth, designHeight;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledPanel)
};
