// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelButton.h"

/**
    A push button of the firmware panel: one picture button filling the component,
    with its up, over and down pictures, a title for a screen reader and a place in
    the Tab order. A click (or Space, Return, or a screen reader's press) calls
    clicked(), which each button gives.
*/
class GUIPushButton : public juce::Component,
                      public juce::ActionBroadcaster,
                      public juce::Button::Listener
{
public:
    ~GUIPushButton() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static const char* const pushButton_down_png;
    static const int pushButton_down_pngSize;
    static const char* const pushButton_over_png;
    static const int pushButton_over_pngSize;
    static const char* const pushButton_up_png;
    static const int pushButton_up_pngSize;

protected:
    /** A button of this kind (a push button or a web link), with the title and
        description a screen reader reads and its place in the Tab order. */
    GUIPushButton (PanelButton::Kind kind, const juce::String& title, const juce::String& description, int focusOrder);

    /** What a click on the button does. */
    virtual void clicked() = 0;

private:
    std::unique_ptr<PanelButton> mButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIPushButton)
};
