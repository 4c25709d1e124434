#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pictures of the controls, each on a transparent ground. */
namespace ControlArt
{
/** A toggle lever, 29 x 65: position 0 high, 1 centre, 2 low. */
juce::Image lever (int position);

/** A knob frame, 66 x 65, pointer at frame 1..17. */
juce::Image knob (int frame);

/** The connection lamp, 21 x 21. */
juce::Image lamp (bool lit);

/** A push button, 70 x 55: 0 resting, 1 under the mouse, 2 pressed. */
juce::Image pushButton (int state);
} // namespace ControlArt
