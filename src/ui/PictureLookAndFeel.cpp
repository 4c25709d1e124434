// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureLookAndFeel.h"

#include "ButtonPictures.h"

PictureLookAndFeel::PictureLookAndFeel() = default;

PictureLookAndFeel::~PictureLookAndFeel() = default;

void PictureLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image,
                                          int imageX, int imageY, int imageW, int imageH,
                                          const juce::Colour& overlayColour, float imageOpacity,
                                          juce::ImageButton& button)
{
    // The button placed the 1x picture; its twin goes into the same box, so it only
    // brings more pixels, never another size or place.
    if (image == nullptr)
        return;

    auto picture = ButtonPictures::forScale (*image, ButtonPictures::scaleOf (g));
    juce::LookAndFeel_V4::drawImageButton (g, &picture, imageX, imageY, imageW, imageH,
                                           overlayColour, imageOpacity, button);
}
