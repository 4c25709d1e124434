// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelAlertWindow.h"

#include "BoxOwner.h"

PanelAlertWindow::PanelAlertWindow (const juce::String& title, const juce::String& message,
                                    juce::MessageBoxIconType iconType, juce::Component* centredOn)
    : juce::AlertWindow (title, message, iconType, centredOn)
{
}

bool PanelAlertWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    // A main window itself, not what it holds: only its close request reaches it.
    return target != nullptr && target->isOnDesktop() && dynamic_cast<const juce::DocumentWindow*> (target) != nullptr;
}

void PanelAlertWindow::visibilityChanged()
{
    // JUCE maps the window after this: a window manager takes the tie at that moment.
    if (isVisible())
        BoxOwner::attach (*this);
    juce::AlertWindow::visibilityChanged();
}
