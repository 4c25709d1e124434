#include "GUIKeyboard.h"

#include "ButtonPictures.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"

const char* const GUIKeyboard::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIKeyboard::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIKeyboard::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUIKeyboard::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUIKeyboard::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIKeyboard::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

namespace
{
juce::Image lowPicture()    { return ButtonPictures::load (GUIKeyboard::toggleSwith3_low_png, GUIKeyboard::toggleSwith3_low_pngSize); }
juce::Image centrePicture() { return ButtonPictures::load (GUIKeyboard::toggleSwith3_center_png, GUIKeyboard::toggleSwith3_center_pngSize); }
juce::Image highPicture()   { return ButtonPictures::load (GUIKeyboard::toggleSwith3_high_png, GUIKeyboard::toggleSwith3_high_pngSize); }
} // namespace

GUIKeyboard::GUIKeyboard()
{
    for (auto* lever : { &mModeLever, &mLegatoLever })
    {
        *lever = std::make_unique<juce::ImageButton> ("Mode");
        (*lever)->setButtonText ("new button");
        addAndMakeVisible (lever->get());
        (*lever)->addListener (this);
        ButtonPictures::showOnly (**lever, lowPicture());
    }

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
    mMode = (juce::uint8) value;

    switch (mMode)
    {
        case 0: ButtonPictures::showOnly (*mModeLever, centrePicture()); break;
        case 1: ButtonPictures::showOnly (*mModeLever, lowPicture()); break;
        case 2: ButtonPictures::showOnly (*mModeLever, highPicture()); break;
        default: break;
    }
}

void GUIKeyboard::setLegato (bool state)
{
    mLegato = state;
    ButtonPictures::showOnly (*mLegatoLever, mLegato ? highPicture() : lowPicture());
}

void GUIKeyboard::buttonClicked (juce::Button* button)
{
    if (button == mModeLever.get())
    {
        setMode ((juce::uint8) ((juce::uint8) (mMode + 1) % 3));
        sendActionMessage ("MKEY " + juce::String ((unsigned int) mMode));
    }
    else if (button == mLegatoLever.get())
    {
        setLegato (! mLegato);
        sendActionMessage ("LKEY " + juce::String (mLegato ? 1 : 0));
    }
}
