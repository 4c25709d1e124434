// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FocusRing.h"
#include "PictureLookAndFeel.h"

/**
    A picture button of the panel (a lever, a knob or a push button) that the
    keyboard and screen readers can work as well as the mouse.

    Space and Return do what a click does. A lever or knob also knows its positions,
    listed from the bottom of its slot (or the start of its scale) upwards, with the
    name a screen reader says for each: Up and Right move it one position up (a knob
    one step clockwise), Down and Left one position down, and its owner sends the
    message of the new value through onMoveTo. At either end the key does nothing.

    The mouse does as much: a click steps a lever or knob on (its owner's click), a
    right-click steps it back (onStepBack), the wheel moves it up and down as the keys
    do, and a knob also follows the mouse dragged up (clockwise) and down. A
    right-click on a push button does nothing.

    The owner shows a value with showPosition, which sets the picture and updates what
    a screen reader reports, but sends nothing.
*/
class PanelButton final : public juce::ImageButton
{
public:
    enum class Kind
    {
        lever,      // a lever in its slot
        knob,       // a knob on its scale
        pushButton, // a push button that asks for something
        webLink     // a push button that opens a web page
    };

    PanelButton (const juce::String& name, Kind kind);
    ~PanelButton() override;

    /** The positions a lever or knob can show, from the bottom (or the start of the
        scale) up: their names, and the picture of each. */
    void setPositions (const juce::StringArray& names, const juce::Array<juce::Image>& pictures);

    /** Shows the picture of the position and tells a screen reader; sends nothing. */
    void showPosition (int position);

    /** The position shown, or -1 before the first showPosition. */
    int getShownPosition() const noexcept { return shownPosition; }

    /** A lever or knob that holds no value of the instrument's (not connected): it
        shows the picture given here in place of its position's (nothing: the empty
        slot of a lever; a knob without its pointer), and a screen reader reads "No
        value". The position is kept, and shown again when it holds a value again. */
    void setShowsNoValue (bool noValue);
    bool showsNoValue() const noexcept { return noValue; }
    void setNoValuePicture (const juce::Image& picture) { noValuePicture = picture; }

    int getNumPositions() const noexcept { return positionNames.size(); }
    juce::String getPositionName (int position) const { return positionNames[position]; }

    /** Moves to the position as the user asks from the keyboard or a screen reader: the
        owner's onMoveTo shows it and sends its message. A position outside the list, or
        the one already shown, does nothing. */
    void moveToPosition (int position);

    /** Called by moveToPosition with the position to go to. */
    std::function<void (int position)> onMoveTo;

    /** A right-click on a lever or knob: the owner steps it back, the click's step
        undone (from the first value round to the last, as a click goes round). */
    std::function<void()> onStepBack;

    /** The tooltip of a control of a setting: its label, its name for the tool and
        settings files, and what the mouse does with it. */
    static juce::String settingTooltip (const juce::String& label, const juce::String& name, Kind kind);

    /** How far the mouse goes up or down for a knob's step while dragged, in pixels. */
    static constexpr int dragPixelsPerStep = 8;

    Kind getKind() const noexcept { return kind; }

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    class Accessibility;
    class PositionValue;

    const Kind kind;
    juce::StringArray positionNames;
    juce::Array<juce::Image> positionPictures;
    int shownPosition = -1;
    bool noValue = false;
    juce::Image noValuePicture;
    FocusRing ring;
    // A knob dragged: the position it was pressed at, and whether the press became a drag.
    int dragStartPosition = -1;
    bool dragging = false;
    // Wheel movement not yet a whole step (a touchpad scrolls in small amounts).
    float wheelLeft = 0.0f;

    bool hasPositions() const noexcept { return kind == Kind::lever || kind == Kind::knob; }
    juce::SharedResourcePointer<PictureLookAndFeel> pictureLook;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
};
