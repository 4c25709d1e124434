// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the panel's picture buttons (levers, knobs, push buttons, the lamp):
    an image button draws its picture as ever, with the button's own placement,
    opacity and overlay colour, but from the 2x twin of the picture wherever the
    window is drawn at a scale above 1.

    Only these buttons use it; everything else keeps the application's look.
*/
class PictureLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    PictureLookAndFeel();
    ~PictureLookAndFeel() override;

    void drawImageButton (juce::Graphics& g, juce::Image* image,
                          int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity,
                          juce::ImageButton& button) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureLookAndFeel)
};
