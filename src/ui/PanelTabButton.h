// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FocusRing.h"

/**
    A tab of the main window's tab bar that the keyboard and screen readers can work.

    It takes the keyboard focus in the panel's reading order; Space and Return show its
    tab, as a click does; Left and Right show the tab beside it and move the focus
    there. A screen reader reads it as one of a group of radio buttons, checked while
    its tab is shown.
*/
class PanelTabButton final : public juce::TabBarButton
{
public:
    PanelTabButton (const juce::String& name, juce::TabbedButtonBar& bar, int focusOrder);
    ~PanelTabButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;

private:
    class Accessibility;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    FocusRing ring;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelTabButton)
};
