// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A tabbed component that tells any number of listeners when the current tab changes.

    Its tabs are PanelTabButtons, which the keyboard and screen readers can work; the
    tab bar is not a focus container of its own, so the tabs take their place in the
    reading order of the window that holds them.
*/
class TabbedComponentWarp final : public juce::TabbedComponent
{
public:
    /** Told of every change of the current tab. */
    class TabbedComponentListener
    {
    public:
        virtual ~TabbedComponentListener() = default;

        virtual void currentTabChanged (juce::TabbedComponent* tabs, int newCurrentTabIndex,
                                        const juce::String& newCurrentTabName) = 0;
    };

    explicit TabbedComponentWarp (juce::TabbedButtonBar::Orientation orientation);
    ~TabbedComponentWarp() override;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

    /** Adds a listener (not owned); a null pointer or one already added is ignored. */
    void addListener (TabbedComponentListener* listener);

    /** Removes the listener if it was added. */
    void removeListener (TabbedComponentListener* listener);

private:
    juce::Array<TabbedComponentListener*> mListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabbedComponentWarp)
};
