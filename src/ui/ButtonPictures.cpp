#include "ButtonPictures.h"

namespace ButtonPictures
{
juce::Image load (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

void showOnly (juce::ImageButton& button, const juce::Image& picture)
{
    const juce::Colour clear (0x00000000);

    // The over and down images stay empty: ImageButton then falls back to the
    // normal one, so the lever or knob does not change on hover or press.
    button.setImages (false, true, true,
                      picture, 1.0f, clear,
                      juce::Image(), 1.0f, clear,
                      juce::Image(), 1.0f, clear,
                      0.0f);
}
} // namespace ButtonPictures
