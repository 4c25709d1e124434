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

    int getNumPositions() const noexcept { return positionNames.size(); }
    juce::String getPositionName (int position) const { return positionNames[position]; }

    /** Moves to the position as the user asks from the keyboard or a screen reader: the
        owner's onMoveTo shows it and sends its message. A position outside the list, or
        the one already shown, does nothing. */
    void moveToPosition (int position);

    /** Called by moveToPosition with the position to go to. */
    std::function<void (int position)> onMoveTo;

    Kind getKind() const noexcept { return kind; }

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    class Accessibility;
    class PositionValue;

    const Kind kind;
    juce::StringArray positionNames;
    juce::Array<juce::Image> positionPictures;
    int shownPosition = -1;
    FocusRing ring;
    juce::SharedResourcePointer<PictureLookAndFeel> pictureLook;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
};
