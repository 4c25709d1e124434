// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButtonPictures.h"

#include "ZelphoranArt.h"

namespace ButtonPictures
{
namespace
{
// Kept in the 1x picture's own properties, so that the twin lives as long as the
// picture and the image cache needs no second index.
const juce::Identifier twinResourceId ("doubleSizeResource");
const juce::Identifier twinPixelsId ("doubleSizePixels");

/** The resource name of the embedded twin of these bytes, or an empty string. */
juce::String twinResourceFor (const char* data)
{
    for (int i = 0; i < ZelphoranArt::namedResourceListSize; ++i)
    {
        int size = 0;

        if (ZelphoranArt::getNamedResource (ZelphoranArt::namedResourceList[i], size) != data)
            continue;

        const juce::String file (ZelphoranArt::originalFilenames[i]);
        const auto twinFile = file.upToLastOccurrenceOf (".", false, false) + "@2x"
                              + file.fromLastOccurrenceOf (".", true, false);

        for (int j = 0; j < ZelphoranArt::namedResourceListSize; ++j)
            if (twinFile == ZelphoranArt::originalFilenames[j])
                return ZelphoranArt::namedResourceList[j];

        break;
    }

    return {};
}
} // namespace

juce::Image load (const char* data, int size)
{
    auto picture = juce::ImageCache::getFromMemory (data, size);

    if (auto* properties = picture.getProperties())
        if (! properties->contains (twinResourceId))
            properties->set (twinResourceId, twinResourceFor (data));

    return picture;
}

juce::Image forScale (const juce::Image& picture, float scale)
{
    auto* properties = picture.getProperties();

    if (scale <= 1.0f || properties == nullptr)
        return picture;

    const auto heldTwin = properties->getWithDefault (twinPixelsId, {});

    if (auto* held = dynamic_cast<juce::ImagePixelData*> (heldTwin.getObject()))
        return juce::Image (juce::ImagePixelData::Ptr (held));

    const auto name = properties->getWithDefault (twinResourceId, {}).toString();

    if (name.isEmpty())
        return picture;

    int size = 0;
    const char* data = ZelphoranArt::getNamedResource (name.toRawUTF8(), size);
    const auto twin = data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();

    if (! twin.isValid())
    {
        properties->set (twinResourceId, juce::String());
        return picture;
    }

    properties->set (twinPixelsId, juce::var (twin.getPixelData()));
    return twin;
}

float scaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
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
