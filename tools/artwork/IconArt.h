// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's icon: a dark panel with one knob and the connection lamp. It is
    drawn anew for each size, with as much detail as that many pixels can show and
    its strokes on whole pixels, never scaled from a picture of another size.
*/
namespace IconArt
{
/** The sizes of the icon theme's folders, in pixels. */
const int sizes[] = { 16, 32, 48, 64, 128, 256, 512 };

/** The icon, size x size pixels. */
juce::Image applicationIcon (int size);
} // namespace IconArt
