// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconArt.h"

#include "ArtStyle.h"

namespace IconArt
{
namespace
{
/** A length in pixels, rounded to whole pixels but never below the given least. */
float px (float length, float least = 1.0f)
{
    return juce::jmax (least, std::round (length));
}
} // namespace

juce::Image applicationIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const float s = (float) size;
    const bool tiny = size < 24;      // 16: the panel, the knob, its pointer
    const bool small = size < 64;     // 32, 48: a few scale marks, the lamp
    const bool large = size >= 128;   // knurled skirt, shading, the lamp's bezel

    // The panel: a rounded square with a margin that grows with the size.
    const float margin = tiny ? 0.0f : px (s / 16.0f);
    const auto panel = juce::Rectangle<float> (margin, margin, s - 2 * margin, s - 2 * margin);
    const float corner = px (s * 0.17f, 2.0f);

    if (large)
    {
        juce::Path shadow;
        shadow.addRoundedRectangle (panel.reduced (s * 0.01f), corner);
        ArtStyle::softShadow (g, shadow, { 0.0f, s / 96.0f }, s / 128.0f, 0.5f);
    }

    juce::ColourGradient body (juce::Colour (0xff45484e), 0.0f, panel.getY(),
                               juce::Colour (0xff131416), 0.0f, panel.getBottom(), false);
    g.setGradientFill (body);
    g.fillRoundedRectangle (panel, corner);

    // A thin light edge on top and a dark outline, at whole-pixel widths.
    const float edge = px (s / 128.0f);
    if (! tiny)
    {
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawRoundedRectangle (panel.reduced (edge * 1.5f), corner - edge, edge);
    }
    g.setColour (juce::Colour (0xff08090a));
    g.drawRoundedRectangle (panel.reduced (edge * 0.5f), corner, edge);

    // The maker's orange line across the top of the panel, as on the instrument.
    if (! tiny)
    {
        const float lineY = std::round (panel.getY() + panel.getHeight() * 0.11f);
        g.setColour (ArtStyle::accent);
        g.fillRect (juce::Rectangle<float> (panel.getX() + corner * 0.8f, lineY,
                                            panel.getWidth() * 0.36f, px (s / 40.0f)));
    }

    // The knob, a little below the centre.
    const juce::Point<float> c (s * 0.5f, tiny ? s * 0.5f : s * 0.56f);
    const float skirt = tiny ? s * 0.36f : s * 0.27f;
    const float cap = skirt * (tiny ? 0.78f : 0.72f);

    // Scale marks around the knob: fewer on smaller icons.
    if (! tiny)
    {
        const int marks = small ? 7 : 11;
        const float inner = skirt + px (s / 40.0f), outer = skirt + px (s / 14.0f);
        g.setColour (ArtStyle::ink.withAlpha (0.85f));
        for (int i = 0; i < marks; ++i)
        {
            const float a = juce::MathConstants<float>::pi * (-0.75f + 1.5f * (float) i / (float) (marks - 1));
            g.drawLine ({ c.getPointOnCircumference (inner, a), c.getPointOnCircumference (outer, a) },
                        px (s / 64.0f));
        }
    }

    if (large)
    {
        juce::Path knobShape;
        knobShape.addEllipse (c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt);
        ArtStyle::softShadow (g, knobShape, { s / 200.0f, s / 100.0f }, s / 100.0f, 0.8f);
    }

    juce::ColourGradient skirtFill (juce::Colour (0xff3a3c40), c.x - skirt, c.y - skirt,
                                    juce::Colour (0xff060708), c.x + skirt * 0.6f, c.y + skirt, false);
    g.setGradientFill (skirtFill);
    g.fillEllipse (c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt);

    if (large)
    {
        // The knurled edge: one groove for every few pixels of circumference.
        const int grooves = juce::roundToInt (juce::MathConstants<float>::twoPi * skirt / 6.0f);
        for (int i = 0; i < grooves; ++i)
        {
            const float a = juce::MathConstants<float>::twoPi * (float) i / (float) grooves;
            const float light = 0.5f + 0.5f * std::cos (a + juce::MathConstants<float>::pi * 0.25f);
            g.setColour ((i % 2 == 0 ? juce::Colours::white : juce::Colours::black)
                             .withAlpha (i % 2 == 0 ? 0.06f + 0.18f * light : 0.35f));
            g.drawLine ({ c.getPointOnCircumference (cap + (skirt - cap) * 0.35f, a),
                          c.getPointOnCircumference (skirt - 1.0f, a) },
                        s / 256.0f);
        }
    }

    // The spun aluminium cap.
    juce::ColourGradient capFill (juce::Colour (0xfff2f3f5), c.x - cap * 0.5f, c.y - cap * 0.7f,
                                  juce::Colour (0xff70747a), c.x + cap * 0.6f, c.y + cap, true);
    if (! tiny)
        capFill.addColour (0.5, juce::Colour (0xffb9bdc3));
    g.setGradientFill (capFill);
    g.fillEllipse (c.x - cap, c.y - cap, 2 * cap, 2 * cap);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (c.x - cap, c.y - cap, 2 * cap, 2 * cap, px (s / 256.0f, tiny ? 0.6f : 1.0f));

    if (large)
    {
        // Spun rings on the cap.
        for (float r = cap * 0.25f; r < cap * 0.95f; r += s / 64.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, s / 512.0f);
        }
    }

    // The pointer, in the maker's orange, turned two thirds up.
    const float angle = juce::MathConstants<float>::pi * 0.3f;
    const float pointerWidth = px (s / 22.0f, 2.0f);
    juce::Path pointer;
    pointer.startNewSubPath (c.getPointOnCircumference (tiny ? 0.0f : cap * 0.2f, angle));
    pointer.lineTo (c.getPointOnCircumference (cap * (tiny ? 0.85f : 0.92f), angle));
    g.setColour (ArtStyle::accent);
    g.strokePath (pointer, juce::PathStrokeType (pointerWidth, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));

    // The connection lamp, lit, at the top right.
    if (! tiny)
    {
        const float r = px (s * 0.055f, 2.0f);
        const juce::Point<float> l (panel.getRight() - corner * 0.9f - r, std::round (panel.getY() + panel.getHeight() * 0.11f) + px (s / 80.0f));
        if (large)
        {
            juce::ColourGradient bezel (juce::Colour (0xffe6e8eb), l.x - r * 1.4f, l.y - r * 1.4f,
                                        juce::Colour (0xff34373b), l.x + r * 1.4f, l.y + r * 1.4f, false);
            g.setGradientFill (bezel);
            g.fillEllipse (l.x - r * 1.45f, l.y - r * 1.45f, r * 2.9f, r * 2.9f);
        }
        juce::ColourGradient lens (juce::Colour (0xffeaffd8), l.x - r * 0.3f, l.y - r * 0.3f,
                                   juce::Colour (0xff2fae1e), l.x + r, l.y + r, true);
        lens.addColour (0.35, juce::Colour (0xff86f25f));
        g.setGradientFill (lens);
        g.fillEllipse (l.x - r, l.y - r, 2 * r, 2 * r);
        if (! small)
        {
            // Its glow on the panel.
            g.setColour (juce::Colour (0xff86f25f).withAlpha (0.18f));
            g.fillEllipse (l.x - r * 1.8f, l.y - r * 1.8f, r * 3.6f, r * 3.6f);
        }
    }

    return image;
}
} // namespace IconArt
