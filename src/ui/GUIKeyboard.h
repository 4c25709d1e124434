// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelButton;

/**
    The keyboard's two levers on one transparent component: note priority
    (Last, Low, High for values 0, 1, 2) and envelope legato (Off, On).

    A click on a lever (or Space) moves it and broadcasts ActionCode::notePriority or ActionCode::legato with
   the new value; Up and Down move it one position and broadcast the same. The setters only move the levers.
*/
class GUIKeyboard final : public juce::Component,
                          public juce::ActionBroadcaster,
                          public juce::Button::Listener
{
public:
    GUIKeyboard();
    ~GUIKeyboard() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Shows the note priority without broadcasting; a value outside 0..2 is kept but not shown. */
    void setMode (int value);

    /** Shows the legato state without broadcasting. */
    void setLegato (bool state);

    static const char* const toggleSwith3_low_png;
    static const int toggleSwith3_low_pngSize;
    static const char* const toggleSwith3_center_png;
    static const int toggleSwith3_center_pngSize;
    static const char* const toggleSwith3_high_png;
    static const int toggleSwith3_high_pngSize;

private:
    void sendMode();
    void sendLegato();

    bool mLegato = false;
    juce::uint8 mMode = 0;
    std::unique_ptr<PanelButton> mModeLever;
    std::unique_ptr<PanelButton> mLegatoLever;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIKeyboard)
};
