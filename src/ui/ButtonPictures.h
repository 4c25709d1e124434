// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    How the panels load their embedded pictures and put them on image buttons.

    Every picture is embedded twice: as drawn for a display at scale 1 (name.png) and
    at twice that size (name@2x.png). The panels hold and set the 1x picture, as ever;
    whoever draws it asks forScale for the one that suits the scale of the drawing, so
    that on a high-density display the printed lettering and the controls are drawn
    from the large picture, one of its pixels to each pixel of the screen.
*/
namespace ButtonPictures
{
/** Decodes embedded PNG or JPEG bytes once; later calls with the same bytes hit the cache.
    The picture remembers its 2x twin, if one is embedded. */
juce::Image load (const char* data, int size);

/** The picture to draw where one unit of the component is `scale` pixels: the 2x twin
    above scale 1 (decoded on first use and then kept with the picture), otherwise the
    picture itself. */
juce::Image forScale (const juce::Image& picture, float scale);

/** The number of device pixels to one unit of the component, as the context draws. */
float scaleOf (juce::Graphics& g);

/** Makes the picture the button's only face: the same in normal, hover and pressed
    states, drawn unscaled at full opacity, with the whole area taking clicks. */
void showOnly (juce::ImageButton& button, const juce::Image& picture);
} // namespace ButtonPictures
