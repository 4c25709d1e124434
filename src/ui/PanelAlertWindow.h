// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's message boxes and progress windows (PanelLookAndFeel makes every
    alert window one of these).

    A box is modal: clicks and keys on the panel behind it wait for it. The main
    window's own close request does not: closing the main window while a box is open
    ends the program, the box answered as if cancelled. On Linux the window manager's
    close reaches the main window whatever is modal; on Windows JUCE drops a window's
    close request while another component is modal, which this box allows through.

    Each belongs to the main window (BoxOwner): it stays above it and has no task bar
    button of its own.
*/
class PanelAlertWindow final : public juce::AlertWindow
{
public:
    PanelAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                      juce::Component* centredOn = nullptr);

    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    /** Ties the window to the main window before it is shown. */
    void visibilityChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelAlertWindow)
};
