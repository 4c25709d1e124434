// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelArt.h"

#include "ArtStyle.h"
#include "ui/PanelLayout.h"

using PanelLayout::Box;

namespace PanelArt
{
namespace
{
// The tab shows its background from the top-left corner, but the window cuts off
// the right 3 and bottom 17 rows: the printed design keeps inside this.
constexpr float visibleWidth = 792.0f;
// In unscaled units. The lower bevel (from y 401) and the bottom screws (y 388) are placed from
// this value and move with it.
constexpr float visibleHeight = 403.0f;

// Paints the opaque ground over the whole image, so it has to run before anything else is drawn on
// a panel.
void brushedMetal (juce::Graphics& g)
{
    juce::ColourGradient base (juce::Colour (0xff36393e), 0.0f, 0.0f,
                               juce::Colour (0xff1f2124), 0.0f, (float) PanelLayout::panelHeight, false);
    g.setGradientFill (base);
    g.fillAll();

    // The fixed seed gives the same grain on every run, at both scales and on both panels. Each
    // call takes the next number of the sequence, so one more or one fewer changes all the grain
    // after it.
    juce::Random random (0x5e1f);

    // One tint per row, white or black, with an alpha below 0.045. A row is one unscaled unit
    // high, hence two pixels at scale 2: the grain keeps its size instead of becoming finer.
    for (int y = 0; y < PanelLayout::panelHeight; ++y)
    {
        const float alpha = random.nextFloat() * 0.045f;
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        g.fillRect (0, y, PanelLayout::panelWidth, 1);
    }

    for (int i = 0; i < 900; ++i)
    {
        const float x = random.nextFloat() * PanelLayout::panelWidth;
        // A whole number, so that a streak fills its row exactly and is not smeared over two.
        const float y = (float) random.nextInt (PanelLayout::panelHeight);
        // Lengths run from 20 to just under 180; a streak that starts near the right edge is
        // simply clipped by the image.
        const float len = 20.0f + random.nextFloat() * 160.0f;
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.03f));
        g.fillRect (x, y, len, 1.0f);
    }

    // Bevelled edge of the plate.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRect (0.0f, 0.0f, visibleWidth, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The dark edges end at the visible size, not at the image's, because edges drawn at the
    // image's border would be cut off by the window.
    g.fillRect (0.0f, visibleHeight - 2.0f, visibleWidth, 2.0f);
    g.fillRect (visibleWidth - 1.0f, 0.0f, 1.0f, visibleHeight);
}

// The slot angle is in radians, clockwise from upright. Shadow, head, outline and slot are painted
// in that order, each over the one before.
void screw (juce::Graphics& g, juce::Point<float> c, float slotAngle)
{
    const float r = 6.0f;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (c.x - r + 0.8f, c.y - r + 1.2f, 2 * r, 2 * r);
    juce::ColourGradient head (juce::Colour (0xffd2d5d9), c.x - r, c.y - r, juce::Colour (0xff45484d), c.x + r, c.y + r, false);
    g.setGradientFill (head);
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (juce::Colour (0xff16171a));
    g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 0.8f);
    const auto a = c.getPointOnCircumference (r - 1.2f, slotAngle);
    // Half a turn from the first point, so the slot passes through the centre: 9.6 long on a head
    // 12 wide.
    const auto b = c.getPointOnCircumference (r - 1.2f, slotAngle + juce::MathConstants<float>::pi);
    g.drawLine ({ a, b }, 1.6f);
}

void screws (juce::Graphics& g)
{
    // Each screw has its own slot angle, about 23, 69, 120 and 52 degrees, so the four do not look
    // like copies. The angles are constants, which keeps the pictures repeatable.
    screw (g, { 13.0f, 13.0f }, 0.4f);
    screw (g, { visibleWidth - 14.0f, 13.0f }, 1.2f);
    screw (g, { 13.0f, visibleHeight - 15.0f }, 2.1f);
    screw (g, { visibleWidth - 14.0f, visibleHeight - 15.0f }, 0.9f);
}

/** The maker's name in the top band and a thin orange rule under it. */
void header (juce::Graphics& g, const juce::String& rightText)
{
    ArtStyle::drawLeft (g, "ZELPHORAN", ArtStyle::bold (26.0f, 0.16f), { 34.0f, 33.0f }, ArtStyle::ink);
    ArtStyle::drawLeft (g, "CONNECTION", ArtStyle::condensedBold (12.0f, 0.32f), { 236.0f, 37.0f }, ArtStyle::accent);
    const auto font = ArtStyle::condensedBold (11.0f, 0.22f);
    // The text is placed by its measured width: it starts at 756 - w and so ends at about 756,
    // just inside the rule's right end at 758, whatever its length.
    const float w = font.getStringWidthFloat (rightText);
    ArtStyle::drawLeft (g, rightText, font, { visibleWidth - 36.0f - w, 37.0f }, ArtStyle::dimInk);

    g.setColour (ArtStyle::accent);
    g.fillRect (34.0f, 54.0f, visibleWidth - 68.0f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A dark line directly beneath the rule, which covers y 54 to 56, gives it a slight depth.
    g.fillRect (34.0f, 56.0f, visibleWidth - 68.0f, 1.0f);
}

/** A printed section frame whose heading interrupts the top line. */
void section (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& heading, float headingCentreX)
{
    // The tint is filled before the clip below is set, so it also covers the strip behind the
    // heading.
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (area, 6.0f);

    const auto font = ArtStyle::bold (12.0f, 0.14f);
    // Half the gap in the top line: half the heading's width plus 8 of air on each side.
    const float half = font.getStringWidthFloat (heading) * 0.5f + 8.0f;

    juce::Path frame;
    frame.addRoundedRectangle (area, 6.0f);
    g.saveState();
    // Cuts a strip 16 high, centred on the top line, out of the drawing area, so neither stroke of
    // the frame crosses the heading. The clip takes whole numbers, hence the rounding.
    g.excludeClipRegion (juce::Rectangle<float> (headingCentreX - half, area.getY() - 8.0f, 2 * half, 16.0f).toNearestInt());
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (frame, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (ArtStyle::ink.withAlpha (0.75f));
    g.strokePath (frame, juce::PathStrokeType (1.2f));
    // Has to come before the heading is drawn: the excluded strip is exactly where the heading
    // goes, and it would be clipped away.
    g.restoreState();

    ArtStyle::drawCentred (g, heading, font, { headingCentreX, area.getY() }, ArtStyle::ink);
}

/** The plate and slot a lever moves in, under the lever picture at the same box. */
void leverSlot (juce::Graphics& g, const Box& b)
{
    const float cx = (float) b.x + b.w * 0.5f;
    const float cy = (float) b.y + b.h * 0.5f;

    // Centred on the lever's box and smaller than the 29 x 65 lever picture, so plate and picture
    // share one centre wherever the layout puts the box.
    const juce::Rectangle<float> plate (cx - 10.5f, cy - 29.0f, 21.0f, 58.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (plate.translated (1.0f, 1.5f), 4.0f);
    juce::ColourGradient metal (juce::Colour (0xff8f9399), plate.getX(), plate.getY(),
                                juce::Colour (0xff3b3e43), plate.getRight(), plate.getBottom(), false);
    g.setGradientFill (metal);
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (juce::Colour (0xff141517));
    g.drawRoundedRectangle (plate, 4.0f, 0.8f);

    // The slot ends 23 from the centre. The plate's screws are centred 25.5 away with a radius of
    // 1.6, which leaves them just clear of it.
    const juce::Rectangle<float> slot (cx - 3.5f, cy - 23.0f, 7.0f, 46.0f);
    g.setColour (juce::Colour (0xff050506));
    g.fillRoundedRectangle (slot, 3.5f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawLine (slot.getX() + 1.0f, slot.getBottom() + 0.6f, slot.getRight() - 1.0f, slot.getBottom() + 0.6f, 0.8f);

    // Two small mounting screws of the plate.
    for (float y : { plate.getY() + 3.5f, plate.getBottom() - 3.5f })
    {
        g.setColour (juce::Colour (0xff2a2c30));
        g.fillEllipse (cx - 1.6f, y - 1.6f, 3.2f, 3.2f);
    }
}

// The anchor for whatever is printed beside a lever, in the tab's coordinates. It lies 31 from the
// box's left edge, 2 beyond the 29-wide picture, at the height of the lever's tip in that
// position.
juce::Point<float> leverMark (const Box& b, int position)
{
    return { (float) b.x + 31.0f, (float) b.y + PanelLayout::leverTipY (position) };
}

/** Position names beside a lever: names[0] high, names[1] centre, names[2] low (empty: none). */
void positionNames (juce::Graphics& g, const Box& b, const juce::StringArray& names)
{
    const auto font = ArtStyle::condensedBold (10.5f, 0.04f);

    for (int p = 0; p < 3; ++p)
    {
        // An empty name skips the tick as well, which is how a lever with two settings leaves its
        // centre unmarked. StringArray gives an empty string for an index past its end, so a
        // shorter list works too.
        if (names[p].isEmpty())
            continue;

        const auto mark = leverMark (b, p);
        g.setColour (ArtStyle::ink.withAlpha (0.8f));
        g.drawLine (mark.x - 5.0f, mark.y, mark.x - 1.5f, mark.y, 1.0f);
        ArtStyle::drawLeft (g, names[p], font, { mark.x + 1.0f, mark.y }, ArtStyle::ink);
    }
}

/** The response curve symbols: 0 straight, 1 fast then flat, 2 slow then steep. */
void curveSymbols (juce::Graphics& g, const Box& b)
{
    for (int p = 0; p < 3; ++p)
    {
        const auto mark = leverMark (b, p);
        g.setColour (ArtStyle::ink.withAlpha (0.8f));
        g.drawLine (mark.x - 5.0f, mark.y, mark.x - 1.5f, mark.y, 1.0f);

        // A graph 18 x 14, centred vertically on the mark; the two lines below are its axes.
        const juce::Rectangle<float> box (mark.x + 2.0f, mark.y - 7.0f, 18.0f, 14.0f);
        g.setColour (ArtStyle::ink.withAlpha (0.45f));
        g.drawLine (box.getX(), box.getY(), box.getX(), box.getBottom(), 0.9f);
        g.drawLine (box.getX(), box.getBottom(), box.getRight(), box.getBottom(), 0.9f);

        juce::Path curve;
        curve.startNewSubPath (box.getBottomLeft());

        // The curve starts at the lower left corner, and 24 short lines carry it to the upper
        // right for each of the three shapes.
        for (int i = 1; i <= 24; ++i)
        {
            const float t = (float) i / 24.0f;
            // Halfway along, at t = 0.5, the straight curve gives 0.5, the fast one 0.75 and the
            // slow one 0.125. On the 14-high graph that is 7, 10.5 and 1.75 above the base line.
            const float v = p == 0 ? t : (p == 1 ? 1.0f - (1.0f - t) * (1.0f - t) : t * t * t);
            // The value is subtracted because y grows downwards.
            curve.lineTo (box.getX() + t * box.getWidth(), box.getBottom() - v * box.getHeight());
        }

        g.setColour (ArtStyle::ink);
        g.strokePath (curve, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// Both lines are centred under the box, the second 12 below the first. Knobs do not use this;
// knobScale measures its own two lines from the knob's centre.
void caption (juce::Graphics& g, const Box& b, const juce::String& line1, const juce::String& line2)
{
    const auto font = ArtStyle::condensedBold (10.5f, 0.08f);
    const float cx = (float) b.x + b.w * 0.5f;
    ArtStyle::drawCentred (g, line1, font, { cx, (float) b.y + b.h + 10.0f }, ArtStyle::ink);
    ArtStyle::drawCentred (g, line2, font, { cx, (float) b.y + b.h + 22.0f }, ArtStyle::ink);
}

/** Ticks and numbers around a knob at the pointer angles of its frames. */
void knobScale (juce::Graphics& g, const Box& knobInTab, bool withAll, const juce::String& line1, const juce::String& line2)
{
    const juce::Point<float> c ((float) knobInTab.x + knobInTab.w * 0.5f, (float) knobInTab.y + knobInTab.h * 0.5f);
    const auto numbers = ArtStyle::condensedBold (9.5f);

    for (int frame = 1; frame <= PanelLayout::knobFrames; ++frame)
    {
        // Leaves out the tick and the "ALL" label for a knob without that setting; the other
        // frames keep their angles and numbers.
        if (frame == 1 && ! withAll)
            continue;

        const float angle = juce::degreesToRadians (PanelLayout::knobFrameAngle (frame));
        // Long ticks mark ALL, channel 1, the last frame and every fourth channel. A frame is one
        // ahead of its channel: frame 5 is channel 4, and (5 - 1) % 4 is 0.
        const bool major = frame == 1 || frame == 2 || frame == PanelLayout::knobFrames || (frame - 1) % 4 == 0;
        g.setColour (ArtStyle::ink.withAlpha (0.9f));
        // Starts 3 outside the knob's skirt, whose radius is 26, so the knob picture does not hide
        // the ticks.
        g.drawLine ({ c.getPointOnCircumference (29.0f, angle), c.getPointOnCircumference (major ? 34.0f : 32.0f, angle) },
                    major ? 1.5f : 1.0f);

        const juce::String text = frame == 1 ? "ALL" : juce::String (frame - 1);
        // Wider text is centred farther out so that it stays clear of its tick: one digit at 40,
        // two at 42, "ALL" at 44, while long ticks end at 34.
        const float radius = frame == 1 ? 44.0f : (text.length() > 1 ? 42.0f : 40.0f);
        ArtStyle::drawCentred (g, text, frame == 1 ? ArtStyle::condensedBold (8.5f) : numbers,
                               c.getPointOnCircumference (radius, angle),
                               frame == 1 ? ArtStyle::accent : ArtStyle::ink);
    }

    const auto font = ArtStyle::condensedBold (10.5f, 0.08f);
    ArtStyle::drawCentred (g, line1, font, { c.x, c.y + 52.0f }, ArtStyle::ink);
    ArtStyle::drawCentred (g, line2, font, { c.x, c.y + 64.0f }, ArtStyle::ink);
}

// No alpha channel: the panels are complete backgrounds and are stored as JPEG, which has no
// transparency. The caller's brushedMetal covers every pixel.
juce::Image newPanel (int scale)
{
    return juce::Image (juce::Image::RGB, PanelLayout::panelWidth * scale, PanelLayout::panelHeight * scale, true);
}

} // namespace

// Works from the ground up: metal, screws and header, then the section frames, the lever plates,
// and last the lettering. All positions are in the tab's coordinates.
juce::Image parametersPanel (int scale)
{
    auto image = newPanel (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    brushedMetal (g);
    screws (g);
    header (g, "GLOBAL SETTINGS");

    const auto chooser = PanelLayout::channelChooser;
    // The knob boxes are relative to the channel chooser, so its origin is added to bring them
    // into the tab's coordinates. The mode and legato levers are shifted by the keyboard's origin
    // in the same way.
    const auto transmit = PanelLayout::transmitKnob.translated (chooser.x, chooser.y);
    const auto receive = PanelLayout::receiveKnob.translated (chooser.x, chooser.y);
    const auto keyboard = PanelLayout::keyboard;
    const auto mode = PanelLayout::keyboardModeLever.translated (keyboard.x, keyboard.y);
    const auto legato = PanelLayout::keyboardLegatoLever.translated (keyboard.x, keyboard.y);

    // Midway between the left edge of the transmit knob and the right edge of the receive knob.
    // The section around them is built from this value and follows the chooser if the layout moves
    // it.
    const float knobsCentre = ((float) transmit.x + (float) receive.x + (float) receive.w) * 0.5f;

    // Upper row of levers and lower row of levers and knobs.
    const float upperTop = 78.0f, upperBottom = 200.0f, lowerTop = 212.0f, lowerBottom = 334.0f;
    // The heading's centre is passed separately and has to match the frame: 196 + 180 / 2 = 286
    // here, and 396 + 362 / 2 = 577 for the two frames on the right.
    section (g, { 196.0f, upperTop, 180.0f, upperBottom - upperTop }, "AUDIO INPUT", 286.0f);
    section (g, { 396.0f, upperTop, 362.0f, upperBottom - upperTop }, "MODULE PARAMETERS", 577.0f);
    section (g, { knobsCentre - 150.0f, lowerTop, 300.0f, lowerBottom - lowerTop }, "MIDI CHANNEL SELECT", knobsCentre);
    section (g, { 396.0f, lowerTop, 362.0f, lowerBottom - lowerTop }, "KEYBOARD PARAMETERS", 577.0f);

    // Follows the sections because each section tints its whole area and would darken plates
    // already drawn.
    for (const auto& b : { PanelLayout::inputGain, PanelLayout::lfo, legato, PanelLayout::arpHold,
                           mode, PanelLayout::velocity, PanelLayout::aftertouch })
        leverSlot (g, b);

    positionNames (g, PanelLayout::inputGain, { "HIGH", "MEDIUM", "LOW" });
    caption (g, PanelLayout::inputGain, "AUDIO GATE", "THRESHOLD");

    // The empty middle name leaves the centre position without tick or text.
    positionNames (g, PanelLayout::lfo, { "ON", "", "OFF" });
    caption (g, PanelLayout::lfo, "LFO KEY", "RETRIGGER");

    positionNames (g, legato, { "ON", "", "OFF" });
    caption (g, legato, "ENVELOPE", "LEGATO");

    positionNames (g, PanelLayout::arpHold, { "ON", "", "OFF" });
    caption (g, PanelLayout::arpHold, "ARPEGGIATOR", "HOLD");

    positionNames (g, mode, { "HIGH", "LAST", "LOW" });
    caption (g, mode, "NOTE", "PRIORITY");

    // The response levers carry small graphs in place of names, in the same order of positions.
    curveSymbols (g, PanelLayout::velocity);
    caption (g, PanelLayout::velocity, "VELOCITY", "RESPONSE");

    curveSymbols (g, PanelLayout::aftertouch);
    caption (g, PanelLayout::aftertouch, "AFTERTOUCH", "RESPONSE");

    // Only the receive scale has the "ALL" entry; on the transmit scale the place of frame 1 stays
    // bare.
    knobScale (g, transmit, false, "TRANSMIT", "CHANNEL");
    knobScale (g, receive, true, "RECEIVE", "CHANNEL");

    // At y 356 the hint lies between the lower sections, which end at 334, and the bottom screws
    // at 388.
    ArtStyle::drawLeft (g, "CLICK A LEVER OR A KNOB TO STEP TO ITS NEXT SETTING.   KEYS: TAB TO IT, SPACE STEPS IT, ARROWS MOVE IT",
                        ArtStyle::condensed (9.5f, 0.12f), { 34.0f, 356.0f }, ArtStyle::dimInk);
    return image;
}

juce::Image firmwarePanel (int scale)
{
    auto image = newPanel (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    brushedMetal (g);
    screws (g);
    header (g, "FIRMWARE UPDATE");

    // This local hides the function of the same name, so caption() cannot be called by its plain
    // name in this method; the button hints below call drawCentred directly.
    const auto caption = PanelLayout::firmwareCaption;
    const auto version = PanelLayout::firmwareVersion;
    const auto web = PanelLayout::webLinkButton;
    const auto update = PanelLayout::updateButton;

    // Shared by all three frames, which keeps them level. The display's height comes from the
    // layout instead, so a taller set of labels needs a new bottom here.
    const float top = 196.0f, bottom = 312.0f;

    // A dark window behind the labels, like an instrument's display: the instrument's
    // firmware, and beneath it the file's.
    const auto file = PanelLayout::fileFirmwareVersion;
    // Wraps the labels with 12 to the left and right, 8 above and 6 below. The right side follows
    // whichever of the two version boxes reaches farther.
    const juce::Rectangle<float> display ((float) caption.x - 12.0f, (float) caption.y - 8.0f,
                                          (float) (juce::jmax (version.x + version.w, file.x + file.w) - caption.x) + 24.0f,
                                          (float) (file.y + file.h - caption.y) + 14.0f);
    section (g, { display.getX() - 16.0f, top, display.getWidth() + 32.0f, bottom - top }, "FIRMWARE VERSION", display.getCentreX());
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The dark rim is 1.5 wider than the glass on each side and has to be drawn first, since the
    // glass covers its middle.
    g.fillRoundedRectangle (display.expanded (1.5f), 4.0f);
    juce::ColourGradient glass (juce::Colour (0xff0d1410), 0.0f, display.getY(), juce::Colour (0xff18241c), 0.0f, display.getBottom(), false);
    g.setGradientFill (glass);
    g.fillRoundedRectangle (display, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawLine (display.getX() + 3.0f, display.getBottom() + 1.5f, display.getRight() - 3.0f, display.getBottom() + 1.5f, 0.8f);

    for (const auto& [box, heading] : { std::pair<Box, const char*> { web, "CHECK UPDATE" },
                                        std::pair<Box, const char*> { update, "UPDATE FIRMWARE" } })
    {
        const float cx = (float) box.x + box.w * 0.5f;
        // Each frame is 140 wide and centred on its button, so it moves with the button but does
        // not grow with it.
        section (g, { cx - 70.0f, top, 140.0f, bottom - top }, heading, cx);
    }

    ArtStyle::drawCentred (g, "OPENS THE PRODUCT PAGE", ArtStyle::condensed (9.5f, 0.1f),
                           { (float) web.x + web.w * 0.5f, (float) (web.y + web.h) + 13.0f }, ArtStyle::dimInk);
    // Placed like the hint before it, 13 below the lower edge of its own button, so each hint
    // follows its button's box.
    ArtStyle::drawCentred (g, "INSTALLS NEW FIRMWARE", ArtStyle::condensed (9.5f, 0.1f),
                           { (float) update.x + update.w * 0.5f, (float) (update.y + update.h) + 13.0f }, ArtStyle::dimInk);
    return image;
}
} // namespace PanelArt
