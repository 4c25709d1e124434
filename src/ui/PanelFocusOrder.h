// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The order in which the keyboard's Tab key and a screen reader go through a panel:
    every visible component inside it that has an explicit focus order, sorted by that
    order, wherever it sits in the component tree.

    JUCE's own traversers sort each parent's children on their own, so the two levers
    of one component could only be reached one after the other; a panel read by a
    person goes row by row across all of them.

    No component is the default one: a click on the printed panel leaves the keyboard
    focus with the panel itself, not with a control that was not clicked.
*/
class PanelFocusOrder final : public juce::ComponentTraverser
{
public:
    /** With keyboardOnly, only the components that want the keyboard focus; otherwise
        also those that only show something (labels), for screen readers. */
    PanelFocusOrder (juce::Component& panel, bool keyboardOnly);
    ~PanelFocusOrder() override;

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;

    /** The next one after `current`; the first one when `current` is not in the order
        (the panel itself, before the keyboard has reached any control). */
    juce::Component* getNextComponent (juce::Component* current) override;

    /** The one before `current`; the last one when `current` is not in the order. */
    juce::Component* getPreviousComponent (juce::Component* current) override;

    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

private:
    std::vector<juce::Component*> ordered() const;
    bool takesPart (juce::Component& c) const;

    juce::Component& panel;
    const bool keyboardOnly;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelFocusOrder)
};
