// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A text push button of the program's windows ("MIDI Monitor", "Save settings...",
    the monitor's Pause, Clear, Copy and Save...) that the keyboard works as it works
    the panel's own buttons: it takes its place in the Tab order, shows the panel's
    focus ring once the keyboard has reached it, and Space and Return click it.

    Its tooltip names what it does and its shortcut; a screen reader reads the same
    text as the button's help.
*/
class PanelTextButton final : public juce::TextButton
{
public:
    /** The button with its text and tooltip; focusOrder 0 leaves it to its parent's
        own order (a window without a PanelFocusOrder). */
    PanelTextButton (const juce::String& buttonText, const juce::String& tooltip, int focusOrder = 0);
    ~PanelTextButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;

private:
    FocusRing ring;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelTextButton)
};
