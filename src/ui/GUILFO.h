#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelButton;

/**
    The LFO key retrigger lever: Off (low) or On (high).

    A click (or Space) flips it and broadcasts "LFO  " with 0 or 1; Up and Down move
    it to On and Off and broadcast the same. setRetrig only moves it.
*/
class GUILFO final : public juce::Component,
                     public juce::ActionBroadcaster,
                     public juce::Button::Listener
{
public:
    GUILFO();
    ~GUILFO() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Shows the state without broadcasting. */
    void setRetrig (bool state);

    static const char* const toggleSwith3_low_png;
    static const int toggleSwith3_low_pngSize;
    static const char* const toggleSwith3_high_png;
    static const int toggleSwith3_high_pngSize;

private:
    void sendValue();

    bool mValue = false;
    std::unique_ptr<PanelButton> mLever;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUILFO)
};
