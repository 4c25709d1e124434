#include "GUIVelocitySelector.h"

#include "ButtonPictures.h"
#include "ZelphoranArt.h"

const char* const GUIVelocitySelector::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIVelocitySelector::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIVelocitySelector::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUIVelocitySelector::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUIVelocitySelector::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIVelocitySelector::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUIVelocitySelector::GUIVelocitySelector()
{
    mLever = std::make_unique<juce::ImageButton> ("new button");
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize));

    setSize (34, 76);

    // Start on the picture of the value, so a first click moves the lever by one place.
    setCurb (0);
}

GUIVelocitySelector::~GUIVelocitySelector()
{
    mLever = nullptr;
}

void GUIVelocitySelector::paint (juce::Graphics&) {}

void GUIVelocitySelector::resized()
{
    mLever->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void GUIVelocitySelector::setCurb (int value)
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

void GUIVelocitySelector::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    const auto next = (juce::uint8) ((juce::uint8) (mValue + 1) % 3);
    setCurb (next);
    sendActionMessage ("VELO " + juce::String ((unsigned int) mValue));
}
