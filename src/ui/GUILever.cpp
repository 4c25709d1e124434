// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUILever.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "ZelphoranArt.h"
#include "protocol/ActionCode.h"
#include "protocol/SettingTable.h"

// Keeps one setting's value in step with a picture button and tells listeners when the user
// changes it. A click, a step back or a direct move works out a new value and passes it to
// showValue, which stores it and picks the picture; sendValue then broadcasts what was stored, so
// it has to come second. Values and slot positions are separate numbers, joined by
// valuesFromBottom.
const char* const GUILever::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUILever::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUILever::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUILever::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUILever::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUILever::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

namespace
{
// Returns a reference into the table that the lever holds for its whole life. The name must exist
// there, as the assertion is active in debug builds only.
const SettingInfo& settingNamed (const char* name)
{
    auto* setting = SettingTable::byName (name);
    jassert (setting != nullptr);  // every lever shows a setting of the table
    return *setting;
}

/** The table's word with a capital, as a screen reader says the position: "Medium". */
juce::String positionName (const SettingInfo& setting, int value)
{
    const auto word = setting.wordFor ((unsigned char) value);
    return word.substring (0, 1).toUpperCase() + word.substring (1);
}
} // namespace

juce::Image GUILever::lowPicture()    { return ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize); }
juce::Image GUILever::centrePicture() { return ButtonPictures::load (toggleSwith3_center_png, toggleSwith3_center_pngSize); }
juce::Image GUILever::highPicture()   { return ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize); }

// The list needs at least one position: its first picture gives the size, and its length is the
// divisor when the value wraps.
GUILever::GUILever (const char* settingName, int focusOrder, std::vector<Position> positionsFromBottom)
    : setting (settingNamed (settingName))
{
    juce::StringArray names;
    juce::Array<juce::Image> pictures;

    for (auto& p : positionsFromBottom)
    {
        jassert (setting.takes ((unsigned char) p.value));
        valuesFromBottom.push_back (p.value);
        names.add (positionName (setting, p.value));
        pictures.add (p.picture);
    }

    // Must exist before setSize below, which calls resized and so reaches mLever.
    mLever = std::make_unique<PanelButton> ("new button", PanelButton::Kind::lever);
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    mLever->setPositions (names, pictures);
    mLever->setTitle (setting.label);
    mLever->setExplicitFocusOrder (focusOrder);
    // A position counts from the bottom and need not equal the value: with values listed as 2, 1,
    // 0, position 0 shows and sends 2.
    mLever->onMoveTo = [this] (int position)
    {
        showValue (valuesFromBottom[(size_t) position]);
        sendValue();
    };
    mLever->onStepBack = [this]
    {
        const auto count = (int)valuesFromBottom.size();
        // Adding count before taking one off keeps the sum from going negative: with three
        // positions, 0 gives (0 + 3 - 1) % 3 = 2, and 2 gives 4 % 3 = 1.
        showValue (((int)mValue % count + count - 1) % count);
        sendValue();
    };
    mLever->setTooltip (PanelButton::settingTooltip (setting.label, setting.name, PanelButton::Kind::lever));

    // The size of the lever's picture, which is the size of its place on the panel.
    setSize (pictures.getReference (0).getWidth(), pictures.getReference (0).getHeight());

    // Start on the picture of the value, so a first click moves the lever by one place.
    showValue (0);
}

GUILever::~GUILever()
{
    mLever = nullptr;
}

void GUILever::resized()
{
    mLever->setBounds (getLocalBounds());
}

int GUILever::positionOf (int value) const
{
    for (size_t i = 0; i < valuesFromBottom.size(); ++i)
        if (valuesFromBottom[i] == value)
            return (int) i;

    return -1;
}

void GUILever::showValue (int value)
{
    // Narrowed first, so the search below uses the stored value: 256 is stored and looked up as 0.
    mValue = (juce::uint8) value;

    // A value no position stands for keeps the picture.
    const auto position = positionOf (mValue);

    if (position >= 0)
        mLever->showPosition (position);
}

void GUILever::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    // Wraps after the last value: with two positions, 1 becomes 2 % 2 = 0. This counts through
    // values, not slot places, so the values must run from 0 without gaps.
    showValue ((juce::uint8) (mValue + 1) % (int) valuesFromBottom.size());
    sendValue();
}

void GUILever::sendValue()
{
    sendActionMessage (ActionCode::withValue (setting.actionCode, (int)mValue));
}
