// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The two tab backgrounds, 795 x 420, RGB, with every caption and scale printed;
    at scale 2, the same panel with twice the pixels each way. */
namespace PanelArt
{
juce::Image parametersPanel (int scale);
juce::Image firmwarePanel (int scale);
} // namespace PanelArt
