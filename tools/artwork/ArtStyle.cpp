// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtStyle.h"

namespace ArtStyle
{
namespace
{
// Supplies the fonts, text placement and soft shadows for artwork drawn with juce::Graphics.
// loadFonts fills these shared faces from files, the three font functions build sized fonts from
// them, and releaseFonts lets them go, so fonts are to be asked for between those two calls. The
// drawing functions keep no state of their own.
juce::Typeface::Ptr boldFace, condensedBoldFace, condensedFace;

juce::Typeface::Ptr loadFace (const char* fileName)
{
    juce::MemoryBlock data;

    // A file that cannot be read gives null, which loadFonts reports as false.
    if (! juce::File (ZELPHORAN_FONT_DIR).getChildFile (fileName).loadFileAsData (data))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::Font make (const juce::Typeface::Ptr& face, float height, float kerning)
{
    // Extra kerning is a proportion of the height: 0.1 at height 20 adds 2 units per character.
    return juce::Font (face).withHeight (height).withExtraKerningFactor (kerning);
}
} // namespace

bool loadFonts()
{
    boldFace = loadFace ("DejaVuSans-Bold.ttf");
    condensedBoldFace = loadFace ("DejaVuSansCondensed-Bold.ttf");
    condensedFace = loadFace ("DejaVuSansCondensed.ttf");
    return boldFace != nullptr && condensedBoldFace != nullptr && condensedFace != nullptr;
}

void releaseFonts()
{
    // Otherwise these globals would hold the faces until static destruction, after main has
    // returned.
    boldFace = nullptr;
    condensedBoldFace = nullptr;
    condensedFace = nullptr;
}

juce::Font bold (float height, float kerning)          { return make (boldFace, height, kerning); }
juce::Font condensedBold (float height, float kerning) { return make (condensedBoldFace, height, kerning); }
juce::Font condensed (float height, float kerning)     { return make (condensedFace, height, kerning); }

void drawCentred (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                  juce::Point<float> centre, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox (0, -1, false);
    // Centre on the cap height, so lines of capitals and digits sit where asked.
    const float capTop = -font.getAscent() * 0.78f;
    // The text was laid out with its baseline at 0, so capTop is negative. With an ascent of 10 it
    // is -7.8, and the baseline lands 3.9 below the centre.
    glyphs.moveRangeOfGlyphs (0, -1, centre.x - box.getCentreX(), centre.y - capTop * 0.5f);
    g.setColour (colour);
    glyphs.draw (g);
}

void drawLeft (juce::Graphics& g, const juce::String& text, const juce::Font& font,
               juce::Point<float> leftCentre, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const float capTop = -font.getAscent() * 0.78f;
    // The start of the line goes to the given x without measuring the text; the height follows the
    // same rule as in drawCentred, so both line up.
    glyphs.moveRangeOfGlyphs (0, -1, leftCentre.x, leftCentre.y - capTop * 0.5f);
    g.setColour (colour);
    glyphs.draw (g);
}

void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset,
                 float spread, float alpha)
{
    const int steps = 5;

    // Layers go from largest to smallest and overlap, so the shadow is darkest inside and fades
    // outwards. A spread of 10 grows the shape by 10, 8, 6, 4 and 2 on each side.
    for (int i = steps; i >= 1; --i)
    {
        const float grow = spread * (float) i / (float) steps;
        juce::Path p (shape);
        const auto b = p.getBounds();
        // Scales about the shape's own centre, then moves it back with the offset added. A width
        // of 100 grown by 10 is scaled by 1.2; width and height must not be zero, as both are
        // divisors.
        p.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                              .scaled ((b.getWidth() + 2 * grow) / b.getWidth(),
                                       (b.getHeight() + 2 * grow) / b.getHeight())
                              .translated (b.getCentreX() + offset.x, b.getCentreY() + offset.y));
        g.setColour (juce::Colours::black.withAlpha (alpha / (float) steps));
        g.fillPath (p);
    }
}
} // namespace ArtStyle
