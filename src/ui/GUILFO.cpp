#include "GUILFO.h"

#include "ButtonPictures.h"
#include "ZelphoranArt.h"

const char* const GUILFO::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUILFO::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUILFO::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUILFO::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUILFO::GUILFO()
{
    mLever = std::make_unique<juce::ImageButton> ("new button");
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize));

    setSize (29, 65);
    setRetrig (false);
}

GUILFO::~GUILFO()
{
    mLever = nullptr;
}

void GUILFO::paint (juce::Graphics&) {}

void GUILFO::resized()
{
    mLever->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void GUILFO::setRetrig (bool state)
{
    mValue = state;

    if (mValue)
        ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize));
    else
        ButtonPictures::showOnly (*mLever, ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize));
}

void GUILFO::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    setRetrig (! mValue);
    sendActionMessage ("LFO  " + juce::String (mValue ? 1 : 0));
}
