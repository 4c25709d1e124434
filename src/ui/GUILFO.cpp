#include "GUILFO.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"

const char* const GUILFO::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUILFO::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUILFO::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUILFO::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUILFO::GUILFO()
{
    const auto low = ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize);
    const auto high = ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize);

    mLever = std::make_unique<PanelButton> ("new button", PanelButton::Kind::lever);
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, low);

    mLever->setPositions ({ "Off", "On" }, { low, high });
    mLever->setTitle ("LFO key retrigger");
    mLever->setExplicitFocusOrder (PanelLayout::FocusOrder::lfo);
    mLever->onMoveTo = [this] (int position)
    {
        setRetrig (position == 1);
        sendValue();
    };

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
    mLever->showPosition (mValue ? 1 : 0);
}

void GUILFO::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    setRetrig (! mValue);
    sendValue();
}

void GUILFO::sendValue()
{
    sendActionMessage ("LFO  " + juce::String (mValue ? 1 : 0));
}
