// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FocusRing.h"
#include "PictureLookAndFeel.h"

/**
    An image button that toggles on each click and shows its down picture for as long
    as it is on: the connection lamp is lit while the toggle state is on.

    Space and Return click it, as the mouse does. A screen reader reads it as a button
    whose value is the state text its owner gives (for the lamp, whether the
    instrument is connected, which a click does not change by itself).
*/
class SwitchButton final : public juce::ImageButton
{
public:
    explicit SwitchButton (const juce::String& name);
    ~SwitchButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    /** The value a screen reader reports; sends nothing. */
    void setStateText (const juce::String& newText);
    juce::String getStateText() const { return stateText; }

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;

private:
    class Accessibility;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String stateText;
    FocusRing ring;
    juce::SharedResourcePointer<PictureLookAndFeel> pictureLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};
