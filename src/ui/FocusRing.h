// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The keyboard focus ring of the panel's controls: whether it shows, and how it is
    drawn.

    The ring shows on a control that the keyboard has reached (Tab, Shift+Tab, or a
    key pressed on it), not on one that a mouse click has focused, so that people who
    use the mouse see the panel as it is printed. It is drawn in the maker's orange,
    the colour of the panel's printed rule, as a thin lit line with a soft glow, and
    always inside the control's own bounds, so that the control's own repaint on a
    focus change clears it.
*/
class FocusRing final
{
public:
    FocusRing() = default;

    /** Call from the control's focusGained. A mouse click hides the ring, the Tab key
        shows it; focus given back directly (say, after a message box) keeps what the
        control showed before. */
    void focusGained (juce::Component::FocusChangeType cause) noexcept;

    /** Call when a key works the focused control: the keyboard is in use. */
    void keyUsed (juce::Component& control);

    /** Space or Return, without Ctrl, Cmd or Alt, clicks the button as the keyboard's
        press (the ring then shows); true when it did. */
    bool clickOnKey (juce::Button& button, const juce::KeyPress& key);

    /** Shows the ring on the control, as when the keyboard moved the focus there. */
    void showFromKeyboard (juce::Component& control);

    /** True if the control has the keyboard focus and the ring is to be drawn. */
    bool isShown (const juce::Component& control) const noexcept;

    /** A ring around a rounded box. */
    static void drawBox (juce::Graphics& g, juce::Rectangle<float> box, float cornerSize);

    /** A ring around a circle. */
    static void drawCircle (juce::Graphics& g, juce::Point<float> centre, float radius);

    /** The ring's colour. */
    static juce::Colour colour() noexcept;

private:
    bool fromKeyboard = false;

    JUCE_DECLARE_NON_COPYABLE (FocusRing)
};
