#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the panels load their embedded pictures and put them on image buttons. */
namespace ButtonPictures
{
/** Decodes embedded PNG or JPEG bytes once; later calls with the same bytes hit the cache. */
juce::Image load (const char* data, int size);

/** Makes the picture the button's only face: the same in normal, hover and pressed
    states, drawn unscaled at full opacity, with the whole area taking clicks. */
void showOnly (juce::ImageButton& button, const juce::Image& picture);
} // namespace ButtonPictures
