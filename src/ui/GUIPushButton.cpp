// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIPushButton.h"

#include "ButtonPictures.h"
#include "ZelphoranArt.h"

// Builds one picture button that fills the component and routes its clicks to the subclass. The
// constructor's arguments set what tells one button from another, while the pictures are shared by
// all of them. A click arrives at buttonClicked through the listener added in the constructor,
// which passes it to the subclass's clicked().
const char* const GUIPushButton::pushButton_down_png = ZelphoranArt::pushButton_down_png;
const int GUIPushButton::pushButton_down_pngSize = ZelphoranArt::pushButton_down_pngSize;
const char* const GUIPushButton::pushButton_over_png = ZelphoranArt::pushButton_over_png;
const int GUIPushButton::pushButton_over_pngSize = ZelphoranArt::pushButton_over_pngSize;
const char* const GUIPushButton::pushButton_up_png = ZelphoranArt::pushButton_up_png;
const int GUIPushButton::pushButton_up_pngSize = ZelphoranArt::pushButton_up_pngSize;

GUIPushButton::GUIPushButton (PanelButton::Kind kind, const juce::String& title, const juce::String& description,
                              int focusOrder)
{
    mButton = std::make_unique<PanelButton> (juce::String(), kind);
    addAndMakeVisible (mButton.get());
    mButton->addListener (this);
    mButton->setTitle (title);
    mButton->setDescription (description);
    mButton->setTooltip (description);
    mButton->setExplicitFocusOrder (focusOrder);

    const juce::Colour clear (0x00000000);
    // The button's size doesn't follow the pictures; they scale to its bounds with their
    // proportions kept. The clear overlays add no tint, and the alpha threshold of 0 lets
    // transparent pixels take clicks too.
    mButton->setImages (false, true, true,
                        ButtonPictures::load (pushButton_down_png, pushButton_down_pngSize), 1.0f, clear,
                        ButtonPictures::load (pushButton_over_png, pushButton_over_pngSize), 1.0f, clear,
                        ButtonPictures::load (pushButton_up_png, pushButton_up_pngSize), 1.0f, clear,
                        0.0f);

    // Comes after mButton is made: setSize calls resized() at once, which dereferences it.
    setSize (70, 55);
}

GUIPushButton::~GUIPushButton()
{
    mButton = nullptr;
}

void GUIPushButton::resized()
{
    mButton->setBounds (getLocalBounds());
}

void GUIPushButton::buttonClicked (juce::Button* button)
{
    if (button == mButton.get())
        clicked();
}
