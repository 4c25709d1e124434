// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusRing.h"

namespace
{
void stroke (juce::Graphics& g, const juce::Path& ring)
{
    // A wide faint stroke for the glow, then the lit line itself.
    g.setColour (FocusRing::colour().withAlpha (0.3f));
    // A stroke is centred on its path, so this one reaches 1.8 units beyond it. A box or circle
    // passed in must lie at least that far inside the control's bounds, or the glow is cut off at
    // the edge.
    g.strokePath (ring, juce::PathStrokeType (3.6f));
    g.setColour (FocusRing::colour().brighter (0.15f));
    g.strokePath (ring, juce::PathStrokeType (1.6f));
}
} // namespace

// Only sets the flag. A direct focus change matches neither test, so the earlier answer stands.
void FocusRing::focusGained (juce::Component::FocusChangeType cause) noexcept
{
    if (cause == juce::Component::focusChangedByMouseClick)
        fromKeyboard = false;
    else if (cause == juce::Component::focusChangedByTabKey)
        fromKeyboard = true;
}

void FocusRing::keyUsed (juce::Component& control)
{
    showFromKeyboard (control);
}

// Repaints only when the flag turns on, so held or repeated keys cost no extra drawing.
void FocusRing::showFromKeyboard (juce::Component& control)
{
    if (! fromKeyboard)
    {
        fromKeyboard = true;
        control.repaint();
    }
}

bool FocusRing::clickOnKey (juce::Button& button, const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Shift is not tested, so Shift+Space still clicks. False tells the caller that the key was
    // not used.
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown() ||
        !(key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey)))
        return false;

    keyUsed (button);
    button.triggerClick();
    return true;
}

bool FocusRing::isShown (const juce::Component& control) const noexcept
{
    // The false argument leaves out focus held by a child of the control.
    return fromKeyboard && control.hasKeyboardFocus (false);
}

void FocusRing::drawBox (juce::Graphics& g, juce::Rectangle<float> box, float cornerSize)
{
    juce::Path ring;
    ring.addRoundedRectangle (box, cornerSize);
    stroke (g, ring);
}

void FocusRing::drawCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    juce::Path ring;
    ring.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    stroke (g, ring);
}

juce::Colour FocusRing::colour() noexcept
{
    // The maker's orange, as printed under the panel's header.
    return juce::Colour (0xffe0642c);
}
