#include "GUIVelocitySelector.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"

const char* const GUIVelocitySelector::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIVelocitySelector::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIVelocitySelector::toggleSwith3_center_png = ZelphoranArt::toggleSwith3_center_png;
const int GUIVelocitySelector::toggleSwith3_center_pngSize = ZelphoranArt::toggleSwith3_center_pngSize;
const char* const GUIVelocitySelector::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIVelocitySelector::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUIVelocitySelector::GUIVelocitySelector()
{
    const auto low = ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize);
    const auto centre = ButtonPictures::load (toggleSwith3_center_png, toggleSwith3_center_pngSize);
    const auto high = ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize);

    mLever = std::make_unique<PanelButton> ("new button", PanelButton::Kind::lever);
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, low);

    // Positions from the bottom of the slot up, values 2, 1, 0: the curve rising
    // slowly then steeply, the one rising fast then flattening, the straight line.
    mLever->setPositions ({ "Exponential", "Logarithmic", "Linear" }, { low, centre, high });
    mLever->setTitle ("Velocity response");
    mLever->setExplicitFocusOrder (PanelLayout::FocusOrder::velocity);
    mLever->onMoveTo = [this] (int position)
    {
        setCurb (2 - position);
        sendValue();
    };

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

    // 0 high, 1 centre, 2 low; any other value keeps the picture.
    if (mValue <= 2)
        mLever->showPosition (2 - mValue);
}

void GUIVelocitySelector::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    const auto next = (juce::uint8) ((juce::uint8) (mValue + 1) % 3);
    setCurb (next);
    sendValue();
}

void GUIVelocitySelector::sendValue()
{
    sendActionMessage ("VELO " + juce::String ((unsigned int) mValue));
}
