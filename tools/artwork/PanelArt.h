#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The two tab backgrounds, 795 x 420, RGB, with every caption and scale printed. */
namespace PanelArt
{
juce::Image parametersPanel();
juce::Image firmwarePanel();
} // namespace PanelArt
