#include "GUIInputGain.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"

const char* const GUIInputGain::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIInputGain::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIInputGain::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUIInputGain::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUIInputGain::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIInputGain::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUIInputGain::GUIInputGain()
{
    const auto low = ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize);
    const auto centre = ButtonPictures::load (toggleSwith3_center_png, toggleSwith3_center_pngSize);
    const auto high = ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize);

    mLever = std::make_unique<PanelButton> ("new button", PanelButton::Kind::lever);
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, low);

    // Positions from the bottom of the slot up: values 2, 1, 0.
    mLever->setPositions ({ "Low", "Medium", "High" }, { low, centre, high });
    mLever->setTitle ("Audio gate threshold");
    mLever->setExplicitFocusOrder (PanelLayout::FocusOrder::inputGain);
    mLever->onMoveTo = [this] (int position)
    {
        setAudioGateThreshold (2 - position);
        sendValue();
    };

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

    // 0 high, 1 centre, 2 low; any other value keeps the picture.
    if (mValue <= 2)
        mLever->showPosition (2 - mValue);
}

void GUIInputGain::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    const auto next = (juce::uint8) ((juce::uint8) (mValue + 1) % 3);
    setAudioGateThreshold (next);
    sendValue();
}

void GUIInputGain::sendValue()
{
    sendActionMessage ("INGN " + juce::String ((unsigned int) mValue));
}
