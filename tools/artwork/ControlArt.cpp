// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlArt.h"

#include "ArtStyle.h"
#include "ui/PanelLayout.h"

namespace ControlArt
{
namespace
{
// Clears the new image to full transparency, so whatever a drawing leaves untouched lets the panel
// show through. The size is given in unscaled units. Each caller then adds a matching scale
// transform to its Graphics, so one set of coordinates serves both scales: a 21 x 21 lamp at scale
// 2 becomes 42 x 42 pixels.
juce::Image blank (int w, int h, int scale)
{
    return juce::Image (juce::Image::ARGB, w * scale, h * scale, true);
}


/** A chrome ball seen from the front, lit from the upper left. */
void chromeBall (juce::Graphics& g, juce::Point<float> c, float rx, float ry)
{
    const juce::Rectangle<float> r (c.x - rx, c.y - ry, 2 * rx, 2 * ry);
    // Radial: the first point is the bright centre, the second only sets the radius. With rx = ry
    // = 7 that radius is about 14.1, while the farthest rim point lies about 11.7 from the bright
    // centre, so the rim stops short of the darkest colour.
    juce::ColourGradient body (juce::Colour (0xfff4f5f7), c.x - rx * 0.45f, c.y - ry * 0.5f,
                               juce::Colour (0xff3c3f44), c.x + rx * 0.9f, c.y + ry * 1.0f, true);
    body.addColour (0.45, juce::Colour (0xffa9adb3));
    g.setGradientFill (body);
    g.fillEllipse (r);
    g.setColour (juce::Colour (0xff1a1b1d));
    g.drawEllipse (r, 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    // The glint covers the upper left only: from -0.55 rx to the centre line, and from -0.6 ry to
    // -0.15 ry. It goes on last so that the outline does not cross it.
    g.fillEllipse (c.x - rx * 0.55f, c.y - ry * 0.6f, rx * 0.55f, ry * 0.45f);
}
} // namespace

// Draws the centre position as a ball seen end-on and returns early; the other positions get a
// tapered shaft with a ball at its tip. Each part is painted from back to front: shadow, metal,
// outline, ball.
juce::Image lever (int position, int scale)
{
    const float w = (float) PanelLayout::leverWidth;
    const float h = (float) PanelLayout::leverHeight;
    auto image = blank ((int) w, (int) h, scale);
    juce::Graphics g (image);
    // From here on all coordinates are in unscaled units; the same numbers draw the picture at
    // either scale.
    g.addTransform (juce::AffineTransform::scale ((float) scale));

    const juce::Point<float> pivot (w * 0.5f, h * 0.5f);
    // PanelArt's leverMark takes its height from the same function, which keeps the printed tick
    // beside a lever level with the tip drawn here.
    const float tipY = PanelLayout::leverTipY (position);

    if (position == 1)
    {
        // Pointing straight out of the panel: only the end of the bat shows.
        juce::Path shadow;
        shadow.addEllipse (pivot.x - 7.0f, pivot.y - 7.0f, 14.0f, 14.0f);
        ArtStyle::softShadow (g, shadow, { 2.0f, 3.0f }, 2.5f, 0.7f);
        chromeBall (g, pivot, 7.0f, 7.0f);
        g.setColour (juce::Colour (0xff6d7177));
        g.drawEllipse (pivot.x - 3.5f, pivot.y - 3.5f, 7.0f, 7.0f, 0.7f);
        return image;
    }

    // A bat tilted up or down: a tapered chrome shaft from the pivot to a rounded tip.
    const float dir = tipY < pivot.y ? -1.0f : 1.0f;
    // Half widths: the shaft narrows from 9.2 at the pivot to 7.2 at the tip.
    const float tipHalf = 3.6f, baseHalf = 4.6f;
    juce::Path shaft;
    shaft.startNewSubPath (pivot.x - baseHalf, pivot.y);
    shaft.lineTo (pivot.x - tipHalf, tipY);
    shaft.lineTo (pivot.x + tipHalf, tipY);
    shaft.lineTo (pivot.x + baseHalf, pivot.y);
    shaft.closeSubPath();
    shaft.addEllipse (pivot.x - baseHalf, pivot.y - baseHalf * 0.7f, baseHalf * 2, baseHalf * 1.4f);

    ArtStyle::softShadow (g, shaft, { 2.5f, 3.5f }, 2.0f, 0.65f);

    // Both points have y = 0, so the shade changes across the shaft only, as on a cylinder. The
    // bright stop at 0.3 lies 2.76 from the left edge of the 9.2 width, which agrees with light
    // from the left.
    juce::ColourGradient metal (juce::Colour (0xff4a4d52), pivot.x - baseHalf, 0.0f,
                                juce::Colour (0xff2e3034), pivot.x + baseHalf, 0.0f, false);
    metal.addColour (0.3, juce::Colour (0xfff0f1f3));
    metal.addColour (0.55, juce::Colour (0xffa3a7ad));
    g.setGradientFill (metal);
    g.fillPath (shaft);
    g.setColour (juce::Colour (0xff1b1c1e).withAlpha (0.8f));
    g.strokePath (shaft, juce::PathStrokeType (0.6f));

    // Foreshortened rounded end of the bat.
    chromeBall (g, { pivot.x, tipY + dir * 0.5f }, 5.6f, 4.6f);
    juce::ignoreUnused (h);
    return image;
}

// The frame number matters only after the cap is finished, so every frame has an identical body
// and only the pointer seems to move when the pictures are swapped.
juce::Image knob (int frame, int scale)
{
    auto image = blank (PanelLayout::knobWidth, PanelLayout::knobHeight, scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));

    const juce::Point<float> c (PanelLayout::knobWidth * 0.5f, PanelLayout::knobHeight * 0.5f);
    // Radii. PanelArt's knobScale starts its ticks at radius 29, so a skirt larger than that would
    // run into them.
    const float skirt = 26.0f, cap = 18.5f;

    juce::Path body;
    body.addEllipse (c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt);
    ArtStyle::softShadow (g, body, { 1.5f, 3.0f }, 3.0f, 0.8f);

    // Black skirt with knurled edge.
    juce::ColourGradient skirtFill (juce::Colour (0xff3a3c40), c.x - skirt, c.y - skirt,
                                    juce::Colour (0xff08090a), c.x + skirt * 0.6f, c.y + skirt, false);
    g.setGradientFill (skirtFill);
    g.fillPath (body);

    // Sixty strokes 6 degrees apart, light and dark in turn. The count has to stay even, or two
    // light strokes would meet where the circle closes.
    for (int i = 0; i < 60; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / 60.0f;
        const auto p1 = c.getPointOnCircumference (skirt - 4.0f, a);
        const auto p2 = c.getPointOnCircumference (skirt - 0.6f, a);
        // Angles run clockwise from the top, so the cosine peaks at -45 degrees, the upper left.
        // Stroke 52 (312 degrees) gets light of almost 1 and alpha 0.24; stroke 22 (132 degrees)
        // gets almost 0 and alpha 0.06.
        const float light = 0.5f + 0.5f * std::cos (a + juce::MathConstants<float>::pi * 0.25f);
        g.setColour ((i % 2 == 0 ? juce::Colours::white : juce::Colours::black)
                         .withAlpha (i % 2 == 0 ? 0.06f + 0.18f * light : 0.35f));
        g.drawLine ({ p1, p2 }, 1.1f);
    }

    g.setColour (juce::Colours::black);
    g.drawEllipse (c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt, 1.0f);

    // Step between skirt and cap.
    g.setColour (juce::Colour (0xff050506));
    // Reaches 1 above the cap but 2.5 below it, and 1.5 to each side; the thicker dark rim
    // underneath makes the cap look raised.
    g.fillEllipse (c.x - cap - 1.5f, c.y - cap - 1.0f, 2 * cap + 3.0f, 2 * cap + 3.5f);

    // Spun-aluminium cap.
    juce::ColourGradient capFill (juce::Colour (0xffd9dce0), c.x - cap * 0.7f, c.y - cap * 0.8f,
                                  juce::Colour (0xff474a50), c.x + cap * 0.7f, c.y + cap * 0.9f, false);
    capFill.addColour (0.5, juce::Colour (0xff8d9197));
    g.setGradientFill (capFill);
    g.fillEllipse (c.x - cap, c.y - cap, 2 * cap, 2 * cap);

    // Thirteen rings, from radius 2 to about 17.6, all inside the cap's 18.5. White or black
    // depends on the truncated radius, so another start or step also changes the pattern of tones.
    for (float r = 2.0f; r < cap; r += 1.3f)
    {
        g.setColour ((((int) (r * 10.0f)) % 3 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.05f));
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 0.6f);
    }

    // Fades out at the knob's centre. Beyond its second point a gradient keeps the last colour,
    // here transparent, so the lower right of the cap stays as it was.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.45f), c.x - cap * 0.5f, c.y - cap,
                                juce::Colours::transparentWhite, c.x, c.y, false);
    g.setGradientFill (sheen);
    g.fillEllipse (c.x - cap, c.y - cap, 2 * cap, 2 * cap);
    g.setColour (juce::Colour (0xff25272a));
    g.drawEllipse (c.x - cap, c.y - cap, 2 * cap, 2 * cap, 0.8f);

    // Frame 0: the knob without its pointer, for a value that is not known.
    if (frame == 0)
        return image;

    // Pointer: a white line across the skirt and an engraved line on the cap.
    const float angle = juce::degreesToRadians (PanelLayout::knobFrameAngle (frame));
    // The skirt line runs from radius 20 to 25 and the cap line below from 5 to 16.5. Both use one
    // angle, the same that knobScale uses for its ticks, so pointer and printed number agree.
    const auto inner = c.getPointOnCircumference (cap + 1.5f, angle);
    const auto outer = c.getPointOnCircumference (skirt - 1.0f, angle);
    g.setColour (juce::Colour (0xfff6f3ea));
    g.drawLine ({ inner, outer }, 2.6f);

    const auto capInner = c.getPointOnCircumference (5.0f, angle);
    const auto capOuter = c.getPointOnCircumference (cap - 2.0f, angle);
    g.setColour (juce::Colour (0xff1d1e21));
    g.drawLine ({ capInner, capOuter }, 2.2f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // A faint light line shifted to the lower right, where the far edge of a groove would catch
    // the light.
    g.drawLine ({ capInner.translated (0.6f, 0.8f), capOuter.translated (0.6f, 0.8f) }, 0.6f);
    return image;
}

namespace
{
// Declared ahead because lamp and loaderLamp call it before its body. The unnamed namespace
// reopened further down is the same one, so this and the definition are one function.
juce::Image drawLamp (bool lit, bool amber, int scale);
}

juce::Image lamp (bool lit, int scale)
{
    return drawLamp (lit, false, scale);
}

juce::Image loaderLamp (int scale)
{
    return drawLamp (true, true, scale);
}

namespace
{
// Shared by all lamp pictures, so they differ in lens and glint only. The amber flag counts only
// when lit is true; an unlit lens is dark green either way.
juce::Image drawLamp (bool lit, bool amber, int scale)
{
    auto image = blank (21, 21, scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    const juce::Point<float> c (10.5f, 10.5f);

    // Chrome bezel.
    juce::ColourGradient bezel (juce::Colour (0xffe6e8eb), 3.0f, 2.0f, juce::Colour (0xff34373b), 18.0f, 19.0f, false);
    g.setGradientFill (bezel);
    g.fillEllipse (0.5f, 0.5f, 20.0f, 20.0f);
    g.setColour (juce::Colours::black);
    g.drawEllipse (0.5f, 0.5f, 20.0f, 20.0f, 0.8f);

    const float r = 7.0f;
    juce::ColourGradient lens = lit
        ? (amber ? juce::ColourGradient (juce::Colour (0xfffff2d0), c.x - 2.0f, c.y - 2.0f, juce::Colour (0xffc46a00), c.x + r,
                                         c.y + r, true)
                 : juce::ColourGradient (juce::Colour (0xffeaffd8), c.x - 2.0f, c.y - 2.0f, juce::Colour (0xff2fae1e), c.x + r,
                                         c.y + r, true))
        : juce::ColourGradient (juce::Colour (0xff3c5a36), c.x - 2.0f, c.y - 2.0f, juce::Colour (0xff0c160b), c.x + r, c.y + r, true);

    // The middle stop gives a lit lens its saturated colour between the pale centre and the deep
    // rim. Unlit, the two dark greens blend directly.
    if (lit)
        lens.addColour (0.35, amber ? juce::Colour (0xffffb12e) : juce::Colour (0xff86f25f));

    g.setGradientFill (lens);
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (juce::Colour (0xff0a0c0a));
    g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 0.8f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.85f : 0.45f));
    g.fillEllipse (c.x - 4.5f, c.y - 5.0f, 4.0f, 3.0f);
    return image;
}
} // namespace

// Any state other than 1 or 2 draws the resting button. The bezel has the same place in each
// state, so only the cap appears to move.
juce::Image pushButton (int state, int scale)
{
    auto image = blank (70, 55, scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));

    const bool pressed = state == 2;
    const bool hover = state == 1;

    // Bezel ring around the cap, fixed to the panel.
    const juce::Rectangle<float> bezel (4.0f, 3.0f, 62.0f, 48.0f);
    juce::ColourGradient ring (juce::Colour (0xff9a9ea4), 0.0f, bezel.getY(), juce::Colour (0xff1e2023), 0.0f, bezel.getBottom(), false);
    g.setGradientFill (ring);
    g.fillRoundedRectangle (bezel, 7.0f);
    g.setColour (juce::Colour (0xff0a0a0b));
    // The dark well spans y 6 to 48. The cap set below lies at 7 to 45 when raised and at 9.5 to
    // 47.5 when pressed, so it travels 2.5 and stays inside the well both ways.
    g.fillRoundedRectangle (bezel.reduced (3.0f), 5.0f);

    // The cap: raised with a shadow at rest, sunk and darker when pressed.
    auto cap = bezel.reduced (5.0f).translated (0.0f, pressed ? 1.5f : -1.0f);

    if (! pressed)
    {
        juce::Path capPath;
        capPath.addRoundedRectangle (cap, 4.0f);
        ArtStyle::softShadow (g, capPath, { 0.0f, 2.5f }, 1.5f, 0.8f);
    }

    // Pressed is tested before hover, here and for the bottom colour. The gradient follows the
    // cap's own top and bottom, so the shading moves with it.
    const juce::Colour top = pressed ? juce::Colour (0xff3e4146) : (hover ? juce::Colour (0xff7d8289) : juce::Colour (0xff666a70));
    const juce::Colour bottom = pressed ? juce::Colour (0xff23252a) : (hover ? juce::Colour (0xff34373c) : juce::Colour (0xff2a2c30));
    juce::ColourGradient face (top, 0.0f, cap.getY(), bottom, 0.0f, cap.getBottom(), false);
    g.setGradientFill (face);
    g.fillRoundedRectangle (cap, 4.0f);

    // Upper bevel highlight and a faint dish in the middle.
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.08f : 0.3f));
    g.drawLine (cap.getX() + 4.0f, cap.getY() + 1.2f, cap.getRight() - 4.0f, cap.getY() + 1.2f, 1.2f);
    // Dark above and light below, the reverse of the raised cap, which makes the middle look
    // hollow.
    juce::ColourGradient dish (juce::Colours::black.withAlpha (0.25f), 0.0f, cap.getY() + 6.0f,
                               juce::Colours::white.withAlpha (0.12f), 0.0f, cap.getBottom() - 6.0f, false);
    g.setGradientFill (dish);
    g.fillRoundedRectangle (cap.reduced (6.0f, 5.0f), 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (cap, 4.0f, 0.8f);

    if (hover)
    {
        g.setColour (ArtStyle::accent.withAlpha (0.85f));
        // Runs along the middle of the 3-wide metal rim between the bezel's edge and the dark
        // well, so it covers neither the cap nor its shadow.
        g.drawRoundedRectangle (bezel.reduced (1.5f), 6.0f, 1.6f);
    }

    return image;
}
} // namespace ControlArt
