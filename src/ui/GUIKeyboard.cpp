// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIKeyboard.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"
#include "protocol/ActionCode.h"
#include "protocol/SettingTable.h"

// Runs the note priority and envelope legato levers: it keeps their two values, shows them as
// lever positions and broadcasts the changes the user makes. Each user action, whether a click, a
// right-click or a move to a position, first calls setMode or setLegato and then sendMode or
// sendLegato. The order matters, because the send methods read the stored value. The application
// calls the setters alone, so showing a value broadcasts nothing.
const char* const GUIKeyboard::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIKeyboard::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIKeyboard::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUIKeyboard::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUIKeyboard::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIKeyboard::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

namespace
{
// Cheap to call again and again, since load decodes the same bytes only once.
juce::Image lowPicture()    { return ButtonPictures::load (GUIKeyboard::toggleSwith3_low_png, GUIKeyboard::toggleSwith3_low_pngSize); }
juce::Image centrePicture() { return ButtonPictures::load (GUIKeyboard::toggleSwith3_center_png, GUIKeyboard::toggleSwith3_center_pngSize); }
juce::Image highPicture()   { return ButtonPictures::load (GUIKeyboard::toggleSwith3_high_png, GUIKeyboard::toggleSwith3_high_pngSize); }

/** Note priority's lever position (from the bottom: Low, Last, High) of a value
    (0 Last, 1 Low, 2 High), and the value of a position: both swap 0 and 1. */
int swapLastAndLow (int positionOrValue)
{
    constexpr int map[] = { 1, 0, 2 };
    return map[positionOrValue];
}
} // namespace

GUIKeyboard::GUIKeyboard()
{
    for (auto* lever : { &mModeLever, &mLegatoLever })
    {
        *lever = std::make_unique<PanelButton> ("Mode", PanelButton::Kind::lever);
        (*lever)->setButtonText ("new button");
        addAndMakeVisible (lever->get());
        (*lever)->addListener (this);
        ButtonPictures::showOnly (**lever, lowPicture());
    }

    // Note priority from the bottom of the slot up: Low (1), Last (0), High (2).
    mModeLever->setPositions ({ "Low", "Last", "High" }, { lowPicture(), centrePicture(), highPicture() });
    mModeLever->setTitle ("Note priority");
    mModeLever->setExplicitFocusOrder (PanelLayout::FocusOrder::keyboardMode);
    // The lever reports a position, not a value. Moving it to the top gives position 2 and sends
    // 2; moving it to the bottom gives position 0 and sends 1.
    mModeLever->onMoveTo = [this] (int position)
    {
        setMode (swapLastAndLow (position));
        sendMode();
    };

    mLegatoLever->setPositions ({ "Off", "On" }, { lowPicture(), highPicture() });
    mLegatoLever->setTitle ("Envelope legato");
    mLegatoLever->setExplicitFocusOrder (PanelLayout::FocusOrder::keyboardLegato);
    mLegatoLever->onMoveTo = [this] (int position)
    {
        setLegato (position == 1);
        sendLegato();
    };

    // A right-click steps back: the click's sequence the other way.
    mModeLever->onStepBack = [this]
    {
        // Adding 2 modulo 3 is one step back: 0 goes to 2, 2 to 1 and 1 to 0, the reverse of the
        // click's 0, 1, 2.
        setMode ((mMode % 3 + 2) % 3);
        sendMode();
    };
    mLegatoLever->onStepBack = [this]
    {
        setLegato (!mLegato);
        sendLegato();
    };

    // A name that the table does not hold leaves its lever without a tooltip.
    for (auto [lever, name] : {std::pair<PanelButton*, const char*>{mModeLever.get(), "note-priority"},
                               {mLegatoLever.get(), "legato"}})
        if (auto* setting = SettingTable::byName (name))
            lever->setTooltip (
                PanelButton::settingTooltip (setting->label, setting->name, PanelButton::Kind::lever));

    setSize (224, 240);

    // Start on the pictures of the values, so a first click moves a lever by one place.
    setMode (0);
    setLegato (false);
}

GUIKeyboard::~GUIKeyboard()
{
    mModeLever = nullptr;
    mLegatoLever = nullptr;
}

// Paints nothing, so whatever the parent has drawn shows around the levers.
void GUIKeyboard::paint (juce::Graphics&) {}

void GUIKeyboard::resized()
{
    const auto mode = PanelLayout::keyboardModeLever;
    const auto legato = PanelLayout::keyboardLegatoLever;
    mModeLever->setBounds (mode.x, mode.y, mode.w, mode.h);
    mLegatoLever->setBounds (legato.x, legato.y, legato.w, legato.h);
}

void GUIKeyboard::setMode (int value)
{
    // The value is stored even when it has no position. After 7 the lever keeps its old picture,
    // and the next click goes to (7 + 1) % 3 = 2.
    mMode = (juce::uint8) value;

    // 0 centre, 1 low, 2 high; any other value keeps the picture.
    if (mMode <= 2)
        mModeLever->showPosition (swapLastAndLow (mMode));
}

void GUIKeyboard::setLegato (bool state)
{
    mLegato = state;
    mLegatoLever->showPosition (mLegato ? 1 : 0);
}

void GUIKeyboard::buttonClicked (juce::Button* button)
{
    if (button == mModeLever.get())
    {
        // The inner cast wraps 255 to 0 before the remainder is taken, so the result is 0 to 2 for
        // any stored value.
        setMode ((juce::uint8) ((juce::uint8) (mMode + 1) % 3));
        sendMode();
    }
    else if (button == mLegatoLever.get())
    {
        setLegato (! mLegato);
        sendLegato();
    }
}

void GUIKeyboard::sendMode()
{
    sendActionMessage (ActionCode::withValue (ActionCode::notePriority, (int)mMode));
}

void GUIKeyboard::sendLegato()
{
    sendActionMessage (ActionCode::withValue (ActionCode::legato, mLegato ? 1 : 0));
}
