// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelButton;

/**
    The two MIDI channel knobs: transmit (left, channels 1 to 16 as values 0..15) and
    receive (right, channels 1 to 16 as 0..15, then 16 for all channels).

    A click (or Space) turns a knob to the next channel and broadcasts ActionCode::channelOut or
    ActionCode::channelIn with the new value; Up and Right turn it one step clockwise, Down and Left
    one step back, without going round, and broadcast the same. setChannelOut and
    setChannelIn only turn the knobs. The scales and captions are printed on the
    parameters tab's background.
*/
class GUIMIDIChooser final : public juce::Component,
                             public juce::ActionBroadcaster,
                             public juce::ComboBox::Listener,
                             public juce::Button::Listener
{
public:
    GUIMIDIChooser();
    ~GUIMIDIChooser() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged) override;
    void buttonClicked (juce::Button* button) override;

    /** Shows the receive channel without broadcasting; a value above 16 is kept but not shown. */
    void setChannelIn (int value);

    /** Shows the transmit channel without broadcasting; a value above 15 is kept but not shown. */
    void setChannelOut (int value);

    /** The knob picture of frame 1..17 (frame 1: pointer at the far left). */
    static juce::Image getKnobFrame (int frame);

    /** The knob without its pointer, shown while it holds no value of the instrument's. */
    static juce::Image getBlankKnob();

    static const char* const knobBlank_png;
    static const int knobBlank_pngSize;

    static const char* const knob171_png;
    static const int knob171_pngSize;
    static const char* const knob172_png;
    static const int knob172_pngSize;
    static const char* const knob173_png;
    static const int knob173_pngSize;
    static const char* const knob174_png;
    static const int knob174_pngSize;
    static const char* const knob175_png;
    static const int knob175_pngSize;
    static const char* const knob176_png;
    static const int knob176_pngSize;
    static const char* const knob177_png;
    static const int knob177_pngSize;
    static const char* const knob178_png;
    static const int knob178_pngSize;
    static const char* const knob179_png;
    static const int knob179_pngSize;
    static const char* const knob1710_png;
    static const int knob1710_pngSize;
    static const char* const knob1711_png;
    static const int knob1711_pngSize;
    static const char* const knob1712_png;
    static const int knob1712_pngSize;
    static const char* const knob1713_png;
    static const int knob1713_pngSize;
    static const char* const knob1714_png;
    static const int knob1714_pngSize;
    static const char* const knob1715_png;
    static const int knob1715_pngSize;
    static const char* const knob1716_png;
    static const int knob1716_pngSize;
    static const char* const knob1717_png;
    static const int knob1717_pngSize;

private:
    /** The knob's value, as its setting's action message. */
    void sendChannelIn();
    void sendChannelOut();
    juce::uint32 mChannelIn = 0;
    juce::uint32 mChannelOut = 0;
    std::unique_ptr<juce::ComboBox> mMidiOutCombo;
    std::unique_ptr<PanelButton> mMidiInKnob;
    std::unique_ptr<PanelButton> mMidiOutKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIMIDIChooser)
};
