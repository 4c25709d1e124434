#include "GUIInputGain.h"

#include "ButtonPictures.h"
#include "ZelphoranArt.h"

const char* const GUIInputGain::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIInputGain::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIInputGain::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUIInputGain::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUIInputGain::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIInputGain::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUIInputGain::GUIInputGain()
{
    mLever = std::make_unique<juce::ImageButton> ("new button");
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize));

    setSize (29, 65);

    // Start on the picture of the value, so a first click moves the lever by one place.
    setAudioGateThreshold (0);
}

GUIInputGain::~GUIInputGain()
{
    mLever = nullptr;
}

void GUIInputGain::paint (juce::Graphics&) {}

void GUIInputGain::resized()
{
    mLever->setBounds (0, 0, 29, 65);
}

void GUIInputGain::setAudioGateThreshold (int value)
{
    mValue = (juce::uint8) value;

    switch (mValue)
    {
        case 0: ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize)); break;
        case 1: ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_center_png, toggleSwith3_center_pngSize)); break;
        case 2: ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize)); break;
        default: break;
    }
}

void GUIInputGain::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    const auto next = (juce::uint8) ((juce::uint8) (mValue + 1) % 3);
    setAudioGateThreshold (next);
    sendActionMessage ("INGN " + juce::String ((unsigned int) mValue));
}
