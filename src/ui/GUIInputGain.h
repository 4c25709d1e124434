#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelButton;

/**
    The audio gate threshold lever: High, Medium, Low (values 0, 1, 2).

    A click (or Space) moves it to the next position and broadcasts "INGN " with the
    new value; Up and Down move it one position and broadcast the same.
    setAudioGateThreshold only moves it.
*/
class GUIInputGain final : public juce::Component,
                           public juce::ActionBroadcaster,
                           public juce::Button::Listener
{
public:
    GUIInputGain();
    ~GUIInputGain() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Shows the value without broadcasting; a value outside 0..2 is kept but not shown. */
    void setAudioGateThreshold (int value);

    static const char* const toggleSwith3_low_png;
    static const int toggleSwith3_low_pngSize;
    static const char* const toggleSwith3_center_png;
    static const int toggleSwith3_center_pngSize;
    static const char* const toggleSwith3_high_png;
    static const int toggleSwith3_high_pngSize;

private:
    void sendValue();

    juce::uint8 mValue = 0;
    std::unique_ptr<PanelButton> mLever;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIInputGain)
};
