// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoverTooltips.h"

HoverTooltips::HoverTooltips (int delay) : delayMs (delay) {}

HoverTooltips::~HoverTooltips()
{
    cancelPendingUpdate();
    for (auto& window : windows)
        if (window != nullptr)
            window->removeMouseListener (this);
}

void HoverTooltips::watch (juce::Component& window)
{
    windows.add (&window);
    // Its children's events too: the mouse enters and leaves each control.
    window.addMouseListener (this, true);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    cancelPendingUpdate();
    if (tips == nullptr)
        // On no window of its own: it shows the tip of whatever component the mouse
        // rests on, in any of the program's windows.
        tips = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
}

void HoverTooltips::mouseExit (const juce::MouseEvent&)
{
    triggerAsyncUpdate();
}

void HoverTooltips::handleAsyncUpdate()
{
    const auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    for (auto& window : windows)
        if (under != nullptr && window != nullptr && (window == under || window->isParentOf (under)))
            return;
    tips = nullptr;
}
