// SPDX-License-Identifier: GPL-3.0-or-later
// What every window system shares; attach() in the window system's file
// (BoxOwnerX11.cpp, …Windows.cpp, …Mac.cpp).
#include "BoxOwner.h"

#include "MainAppWindow.h"

juce::Component* BoxOwner::mainWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<MainAppWindow*> (desktop.getComponent (i)))
            return window;
    return nullptr;
}
