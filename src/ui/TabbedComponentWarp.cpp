// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabbedComponentWarp.h"

#include "PanelLayout.h"
#include "PanelTabButton.h"

TabbedComponentWarp::TabbedComponentWarp (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation)
{
    // JUCE keeps the Tab key inside a tab bar (a keyboard focus container), which would
    // trap it on the two tabs.
    getTabbedButtonBar().setFocusContainerType (juce::Component::FocusContainerType::none);
}

TabbedComponentWarp::~TabbedComponentWarp() = default;

void TabbedComponentWarp::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    // Walked from the end, re-clamped after each call, so that a listener may remove
    // itself or others while being told.
    for (int i = mListeners.size() - 1; i >= 0; i = juce::jmin (i - 1, mListeners.size() - 1))
        mListeners.getUnchecked (i)->currentTabChanged (this, newCurrentTabIndex, newCurrentTabName);
}

juce::TabBarButton* TabbedComponentWarp::createTabButton (const juce::String& tabName, int tabIndex)
{
    return new PanelTabButton (tabName, getTabbedButtonBar(), PanelLayout::FocusOrder::firstTab + tabIndex);
}

void TabbedComponentWarp::addListener (TabbedComponentListener* listener)
{
    if (listener != nullptr)
        mListeners.addIfNotAlreadyThere (listener);
}

void TabbedComponentWarp::removeListener (TabbedComponentListener* listener)
{
    mListeners.removeFirstMatchingValue (listener);
}
