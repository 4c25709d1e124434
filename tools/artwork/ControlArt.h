// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The pictures of the controls, each on a transparent ground. Each is drawn at a
    scale: 1 for the picture of its named size, 2 for its twin of twice the width and
    height, the same drawing with twice the pixels.
*/
namespace ControlArt
{
/** A toggle lever, 29 x 65: position 0 high, 1 centre, 2 low. */
juce::Image lever (int position, int scale);

/** A knob frame, 66 x 65, pointer at frame 1..17; frame 0 has no pointer. */
juce::Image knob (int frame, int scale);

/** The connection lamp, 21 x 21: off, or lit green (connected). */
juce::Image lamp (bool lit, int scale);

/** The connection lamp lit amber: the instrument waits in its firmware loader. */
juce::Image loaderLamp (int scale);

/** A push button, 70 x 55: 0 resting, 1 under the mouse, 2 pressed. */
juce::Image pushButton (int state, int scale);
} // namespace ControlArt
