#include "SwitchButton.h"

SwitchButton::SwitchButton (const juce::String& name)
    : juce::ImageButton (name)
{
    setClickingTogglesState (true);
}

SwitchButton::~SwitchButton() = default;

void SwitchButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // The toggle state, not the mouse, decides whether the lamp is drawn pressed (lit).
    juce::ImageButton::paintButton (g, shouldDrawButtonAsHighlighted, getToggleState());
}
