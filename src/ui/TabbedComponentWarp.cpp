#include "TabbedComponentWarp.h"

TabbedComponentWarp::TabbedComponentWarp (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation)
{
}

TabbedComponentWarp::~TabbedComponentWarp() = default;

void TabbedComponentWarp::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    // Walked from the end, re-clamped after each call, so that a listener may remove
    // itself or others while being told.
    for (int i = mListeners.size() - 1; i >= 0; i = juce::jmin (i - 1, mListeners.size() - 1))
        mListeners.getUnchecked (i)->currentTabChanged (this, newCurrentTabIndex, newCurrentTabName);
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
