// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PanelButton;
struct SettingInfo;

/**
    A lever of the panel that shows and sets one of the instrument's settings: one
    picture button filling the component, with two or three positions in its slot.

    The setting comes from SettingTable: its label is the lever's title, its words
    (capitalised) name the positions for a screen reader, and its action code starts
    the message the lever broadcasts, followed by the new value ("INGN 1").

    A click (or Space, Return, or a screen reader's press) moves it to the next value,
    from the last back to 0, and broadcasts; Up and Down move it one position and
    broadcast the same. showValue only moves it.
*/
class GUILever : public juce::Component,
                 public juce::ActionBroadcaster,
                 public juce::Button::Listener
{
public:
    ~GUILever() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static const char* const toggleSwith3_low_png;
    static const int toggleSwith3_low_pngSize;
    static const char* const toggleSwith3_center_png;
    static const int toggleSwith3_center_pngSize;
    static const char* const toggleSwith3_high_png;
    static const int toggleSwith3_high_pngSize;

protected:
    /** One place of the lever in its slot: the value it stands for and its picture. */
    struct Position
    {
        int value;
        juce::Image picture;
    };

    /** The lever of the setting with this name in SettingTable, its place in the Tab
        order, and its positions from the bottom of the slot up. It starts on value 0. */
    GUILever (const char* settingName, int focusOrder, std::vector<Position> positionsFromBottom);

    /** Shows the value without broadcasting. The value is kept in 8 bits; one that no
        position stands for is kept (the next click goes on from it) but not shown. */
    void showValue (int value);

    static juce::Image lowPicture();
    static juce::Image centrePicture();
    static juce::Image highPicture();

private:
    int positionOf (int value) const;
    void sendValue();

    const SettingInfo& setting;
    std::vector<int> valuesFromBottom;
    juce::uint8 mValue = 0;
    std::unique_ptr<PanelButton> mLever;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUILever)
};
