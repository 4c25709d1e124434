// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Fonts, colours and small drawing helpers shared by all pictures. */
namespace ArtStyle
{
/** Loads the DejaVu faces from their files; false if one is missing. */
bool loadFonts();

/** Lets go of the faces before JUCE shuts down. */
void releaseFonts();

juce::Font bold (float height, float kerning = 0.0f);
juce::Font condensedBold (float height, float kerning = 0.0f);
juce::Font condensed (float height, float kerning = 0.0f);

const juce::Colour ink (0xffece8dc);      // the panel lettering, a warm off-white
const juce::Colour dimInk (0xffa9a69c);
const juce::Colour accent (0xffe0642c);   // the maker's orange

/** Text centred on a point, one line. */
void drawCentred (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                  juce::Point<float> centre, juce::Colour colour);

/** Text whose left edge and vertical centre are given. */
void drawLeft (juce::Graphics& g, const juce::String& text, const juce::Font& font,
               juce::Point<float> leftCentre, juce::Colour colour);

/** A soft shadow under a shape, built from a few widened, faded copies. */
void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset,
                 float spread, float alpha);
} // namespace ArtStyle
