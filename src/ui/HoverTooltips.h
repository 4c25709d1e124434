// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's one tooltip window, there only while the mouse is over one of the
    windows it watches.

    JUCE's TooltipWindow looks where the mouse is eight times a second for as long as it
    lives, and makes the desktop follow the mouse through a global listener (fifty times
    a second once the mouse has moved): an editor left open beside another program
    would wake for that all day. The windows' own mouse-enter and mouse-exit, which
    the system sends anyway, make it and let it go.
*/
class HoverTooltips final : private juce::MouseListener, private juce::AsyncUpdater
{
public:
    explicit HoverTooltips (int delayMs);
    ~HoverTooltips() override;

    /** Shows the tips of this window's components (a top-level window). */
    void watch (juce::Component& window);

    /** The tooltip window while the mouse is over a watched window; else null. */
    juce::TooltipWindow* current() const noexcept { return tips.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    // After an exit, once the mouse has entered wherever it went: over none, the tips go.
    void handleAsyncUpdate() override;

    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> tips;
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};
