// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTextButton.h"

PanelTextButton::PanelTextButton (const juce::String& buttonText, const juce::String& tooltip, int focusOrder)
    : juce::TextButton (buttonText)
{
    setTooltip (tooltip);
    setWantsKeyboardFocus (true);
    // A click leaves the focus where it was, as on the panel's picture buttons.
    setMouseClickGrabsKeyboardFocus (false);
    if (focusOrder > 0)
        setExplicitFocusOrder (focusOrder);
}

PanelTextButton::~PanelTextButton() = default;

void PanelTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                   bool shouldDrawButtonAsDown)
{
    juce::TextButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (ring.isShown (*this))
        FocusRing::drawBox (g, getLocalBounds().toFloat().reduced (1.5f), 5.0f);
}

bool PanelTextButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && ring.clickOnKey (*this, key))
        return true;

    return juce::TextButton::keyPressed (key);
}

void PanelTextButton::focusGained (FocusChangeType cause)
{
    ring.focusGained (cause);
    juce::TextButton::focusGained (cause);
}
