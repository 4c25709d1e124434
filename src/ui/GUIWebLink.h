#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelButton;

/** The push button that opens the product web page in the default browser; it broadcasts nothing. */
class GUIWebLink final : public juce::Component,
                         public juce::ActionBroadcaster,
                         public juce::Button::Listener
{
public:
    GUIWebLink();
    ~GUIWebLink() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static const char* const pushButton_down_png;
    static const int pushButton_down_pngSize;
    static const char* const pushButton_over_png;
    static const int pushButton_over_pngSize;
    static const char* const pushButton_up_png;
    static const int pushButton_up_pngSize;

private:
    std::unique_ptr<PanelButton> mButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIWebLink)
};
