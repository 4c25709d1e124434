#include "GUIArpHold.h"

#include "ButtonPictures.h"
#include "ZelphoranArt.h"

const char* const GUIArpHold::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIArpHold::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIArpHold::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIArpHold::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUIArpHold::GUIArpHold()
{
    mLever = std::make_unique<juce::ImageButton> ("new button");
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize));

    setSize (34, 76);
    setArpHold (false);
}

GUIArpHold::~GUIArpHold()
{
    mLever = nullptr;
}

void GUIArpHold::paint (juce::Graphics&) {}

void GUIArpHold::resized()
{
    mLever->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void GUIArpHold::setArpHold (bool state)
{
    mValue = state;

    if (mValue)
        ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize));
    else
        ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize));
}

void GUIArpHold::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    setArpHold (! mValue);
    sendActionMessage ("ARP  " + juce::String (mValue ? 1 : 0));
}
