// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelLookAndFeel.h"

#include "PanelAlertWindow.h"

#include <cmath>

namespace
{
// Gives alert boxes and progress bars the look of a dark metal plate with amber accents. The
// constructor hands the palette to JUCE's colour ids for the parts that JUCE draws itself, while
// the two draw methods paint the rest, partly from those ids and partly straight from the
// constants here. An alert is painted from back to front: plate, grain, edges, screws, icon badge,
// then the text beside the badge.
const juce::Colour plateTop (0xff3a3c40);
const juce::Colour plateBottom (0xff1f2023);
const juce::Colour plateEdge (0xff0c0c0d);
const juce::Colour bevelLight (0x40ffffff);
const juce::Colour lettering (0xffeeeae2);
const juce::Colour amber (0xffe0902a);
const juce::Colour signalRed (0xffd8452b);
const juce::Colour infoBlue (0xff3d8fd6);
} // namespace

PanelLookAndFeel::PanelLookAndFeel()
{
    setColour (juce::AlertWindow::backgroundColourId, plateBottom);
    setColour (juce::AlertWindow::textColourId, lettering);
    setColour (juce::AlertWindow::outlineColourId, plateEdge);

    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff4a4d52));
    setColour (juce::TextButton::buttonOnColourId, amber);
    setColour (juce::TextButton::textColourOffId, lettering);
    setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff101113));

    setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff141517));
    // This id colours the moving stripes of unknown progress, which JUCE draws; the fill of a
    // known progress takes amber directly, so a change of colour has to be made in both places.
    setColour (juce::ProgressBar::foregroundColourId, amber);
}

std::unique_ptr<juce::DropShadower>
PanelLookAndFeel::createDropShadowerForComponent (juce::Component& component)
{
    if (dynamic_cast<juce::TooltipWindow*> (&component) != nullptr)
        return nullptr;
    return juce::LookAndFeel_V4::createDropShadowerForComponent (component);
}

juce::Rectangle<float> PanelLookAndFeel::iconBadgeArea (juce::Rectangle<int> alertBounds)
{
    // A square of 46 pixels. For an alert at 0, 0 it spans 20 to 66 across and 26 to 72 down.
    return { (float) alertBounds.getX() + 20.0f, (float) alertBounds.getY() + 26.0f, 46.0f, 46.0f };
}

void PanelLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                     const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds();
    const auto plate = bounds.toFloat();

    // The plate: a vertical brushed-metal gradient with a light bevel at the top.
    g.setGradientFill (juce::ColourGradient (plateTop, 0.0f, plate.getY(), plateBottom, 0.0f, plate.getBottom(), false));
    g.fillRect (plate);

    // The fixed seed gives the same grain at every repaint. With a changing seed the lines would
    // shimmer, and a partly repainted box would show a seam.
    juce::Random grain (0x5eed);
    for (int y = 0; y < bounds.getHeight(); y += 2)
    {
        // Every second row gets a white line with an opacity between 0.012 and 0.032, just enough
        // to break up the gradient.
        g.setColour (juce::Colours::white.withAlpha (0.012f + 0.02f * grain.nextFloat()));
        g.fillRect (0.0f, (float) y, plate.getWidth(), 1.0f);
    }

    g.setColour (bevelLight);
    g.drawHorizontalLine (1, 1.0f, plate.getRight() - 1.0f);
    g.setColour (plateEdge);
    g.drawRect (plate, 2.0f);

    // Four screw heads in the corners, as on the instrument's own plates.
    for (auto corner : { juce::Point<float> (9.0f, 9.0f), juce::Point<float> (plate.getRight() - 9.0f, 9.0f),
                         juce::Point<float> (9.0f, plate.getBottom() - 9.0f),
                         juce::Point<float> (plate.getRight() - 9.0f, plate.getBottom() - 9.0f) })
    {
        // A head 7 pixels wide centred 9 pixels from each edge covers 5.5 to 12.5, clear of the 2
        // pixel border.
        const auto head = juce::Rectangle<float> (7.0f, 7.0f).withCentre (corner);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a9ca0), head.getX(), head.getY(),
                                                 juce::Colour (0xff3a3b3e), head.getRight(), head.getBottom(), false));
        g.fillEllipse (head);
        g.setColour (juce::Colour (0xff202124));
        g.drawLine (head.getX() + 1.5f, head.getCentreY(), head.getRight() - 1.5f, head.getCentreY(), 1.0f);
    }

    // Without an icon the text may use the full width from the left edge; the icon branch moves
    // this to the right of the badge.
    int textLeft = bounds.getX();

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto badge = iconBadgeArea (bounds);
        const bool warning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;
        const auto colour = warning ? signalRed : infoBlue;

        juce::Path shape;
        if (warning)
        {
            shape.addTriangle (badge.getCentreX(), badge.getY(), badge.getRight(), badge.getBottom(),
                               badge.getX(), badge.getBottom());
            // The rounding returns a new path and leaves the old one alone, hence the assignment.
            shape = shape.createPathWithRoundedCorners (4.0f);
        }
        else
        {
            shape.addEllipse (badge);
        }

        g.setColour (colour);
        g.fillPath (shape);
        g.setColour (colour.brighter (0.5f));
        g.strokePath (shape, juce::PathStrokeType (1.5f));

        // A question box shares the blue disc with an info box, so the mark is what tells the two
        // apart.
        const juce::String mark = warning ? "!" : (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i" : "?");
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (badge.getHeight() * 0.62f, juce::Font::bold));
        // A triangle is widest at its foot, so the mark is centred in the lower part: trimming 22
        // % of 46 pixels, about 10, moves it down by about 5.
        g.drawText (mark, badge.withTrimmedTop (warning ? badge.getHeight() * 0.22f : 0.0f),
                    juce::Justification::centred, false);

        textLeft = textLeftWithIcon;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text starts 30 pixels down and stops 10 pixels above the height kept for the buttons.
    // With a button height of 40, a box 200 high leaves 120 for the text, from 30 to 150.
    const juce::Rectangle<int> textBounds (textLeft, 30, bounds.getWidth() - textLeft - 12,
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 40);
    textLayout.draw (g, textBounds.toFloat());
}

void PanelLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                        double progress, const juce::String& textToShow)
{
    const auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (1.0f);

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (plateEdge);
    g.drawRoundedRectangle (area, 3.0f, 1.5f);

    // JUCE marks progress of unknown length with a value outside 0 to 1, so both ends of the range
    // count as known.
    if (progress >= 0.0 && progress <= 1.0)
    {
        // The fill keeps 2 pixels clear of the outline and grows from the left. In a bar 206 wide
        // the area is 204 and a full fill 200, so a progress of 0.25 paints 50.
        const auto filled = area.reduced (2.0f).withWidth ((area.getWidth() - 4.0f) * (float) progress);
        g.setGradientFill (juce::ColourGradient (amber.brighter (0.3f), 0.0f, filled.getY(),
                                                 amber.darker (0.4f), 0.0f, filled.getBottom(), false));
        g.fillRoundedRectangle (filled, 2.0f);
    }
    else
    {
        // Unknown progress: JUCE's moving stripes.
        LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, textToShow);
        // JUCE's version has been given the text as well, so going on would draw it twice.
        return;
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (lettering);
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, area, juce::Justification::centred, false);
    }
}

juce::AlertWindow* PanelLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                      const juce::String& button1, const juce::String& button2,
                                                      const juce::String& button3, juce::MessageBoxIconType iconType,
                                                      int numButtons, juce::Component* associatedComponent)
{
    // JUCE's buttons, return values and keys: one button answers Return and Escape; of
    // two, the first Return and the second Escape; each also its first letter.
    // JUCE balances a message's lines within 300 + 2 sqrt (the font's height x the whole
    // text's width), up to most of the screen: a long one comes out wider than the main
    // window. Such a message is wrapped here, so that the box is no wider than the main
    // window (the icon and the edges take 120 pixels). One that JUCE keeps narrower is
    // left to it: wrapped here as well, its lines would be broken again by JUCE's
    // narrower layout, a short line after each.
    const auto font = getAlertWindowMessageFont();
    const auto textWidth =
        (float)(maxBoxWidth - (iconType == juce::MessageBoxIconType::NoIcon ? 40 : 120) - 12);
    const auto wholeWidth = (float)juce::jmax (font.getStringWidth (message), font.getStringWidth (title));
    const auto juceWidth = 300.0f + 2.0f * std::floor (std::sqrt (font.getHeight() * wholeWidth));
    auto* box = new PanelAlertWindow (
        title, juceWidth <= textWidth ? message : wrapToWidth (message, font, textWidth), iconType,
        associatedComponent);
    const auto letter = [] (const juce::String& text) { return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0); };
    auto first = letter (button1), second = letter (button2);
    if (first == second)
        second = juce::KeyPress();

    if (numButtons == 1)
    {
        box->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else if (numButtons == 2)
    {
        box->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), first);
        box->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), second);
    }
    else if (numButtons == 3)
    {
        box->addButton (button1, 1, first);
        box->addButton (button2, 2, second);
        box->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
    return box;
}

juce::String PanelLookAndFeel::wrapToWidth (const juce::String& text, const juce::Font& font, float maxWidth)
{
    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        juce::String line;
        for (auto word : juce::StringArray::fromTokens (paragraph, " ", ""))
        {
            const auto joined = line.isEmpty() ? word : line + " " + word;
            if (font.getStringWidthFloat (joined) <= maxWidth)
            {
                line = joined;
                continue;
            }
            if (line.isNotEmpty())
                lines.add (line);

            // A word wider than the whole line (a long path): cut where it must be.
            while (font.getStringWidthFloat (word) > maxWidth && word.length() > 1)
            {
                int fits = 1;
                while (fits < word.length() &&
                       font.getStringWidthFloat (word.substring (0, fits + 1)) <= maxWidth)
                    ++fits;
                lines.add (word.substring (0, fits));
                word = word.substring (fits);
            }
            line = word;
        }
        lines.add (line);
    }
    return lines.joinIntoString ("\n");
}
