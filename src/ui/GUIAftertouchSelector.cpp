#include "GUIAftertouchSelector.h"

#include "ButtonPictures.h"
#include "ZelphoranArt.h"

const char* const GUIAftertouchSelector::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIAftertouchSelector::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIAftertouchSelector::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUIAftertouchSelector::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUIAftertouchSelector::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIAftertouchSelector::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUIAftertouchSelector::GUIAftertouchSelector()
{
    mLever = std::make_unique<juce::ImageButton> ("new button");
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize));

    setSize (34, 76);

    // Start on the picture of the value, so a first click moves the lever by one place.
    setCurb (0);
}

GUIAftertouchSelector::~GUIAftertouchSelector()
{
    mLever = nullptr;
}

void GUIAftertouchSelector::paint (juce::Graphics&) {}

void GUIAftertouchSelector::resized()
{
    mLever->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void GUIAftertouchSelector::setCurb (int value)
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

void GUIAftertouchSelector::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    const auto next = (juce::uint8) ((juce::uint8) (mValue + 1) % 3);
    setCurb (next);
    sendActionMessage ("AFTE " + juce::String ((unsigned int) mValue));
}
