#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An image button that toggles on each click and shows its down picture for as long
    as it is on: the connection lamp is lit while the toggle state is on.
*/
class SwitchButton final : public juce::ImageButton
{
public:
    explicit SwitchButton (const juce::String& name);
    ~SwitchButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};
