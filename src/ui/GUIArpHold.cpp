#include "GUIArpHold.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"

const char* const GUIArpHold::toggleSwith3_low_png = ZelphoranArt::toggleSwith3_low_png;
const int GUIArpHold::toggleSwith3_low_pngSize = ZelphoranArt::toggleSwith3_low_pngSize;
const char* const GUIArpHold::toggleSwith3_high_png = ZelphoranArt::toggleSwith3_high_png;
const int GUIArpHold::toggleSwith3_high_pngSize = ZelphoranArt::toggleSwith3_high_pngSize;

GUIArpHold::GUIArpHold()
{
    const auto low = ButtonPictures::load (toggleSwith3_low_png, toggleSwith3_low_pngSize);
    const auto high = ButtonPictures::load (toggleSwith3_high_png, toggleSwith3_high_pngSize);

    mLever = std::make_unique<PanelButton> ("new button", PanelButton::Kind::lever);
    addAndMakeVisible (mLever.get());
    mLever->addListener (this);
    ButtonPictures::showOnly (*mLever, low);

    mLever->setPositions ({ "Off", "On" }, { low, high });
    mLever->setTitle ("Arpeggiator hold");
    mLever->setExplicitFocusOrder (PanelLayout::FocusOrder::arpHold);
    mLever->onMoveTo = [this] (int position)
    {
        setArpHold (position == 1);
        sendValue();
    };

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
    mLever->showPosition (mValue ? 1 : 0);
}

void GUIArpHold::buttonClicked (juce::Button* button)
{
    if (button != mLever.get())
        return;

    setArpHold (! mValue);
    sendValue();
}

void GUIArpHold::sendValue()
{
    sendActionMessage ("ARP  " + juce::String (mValue ? 1 : 0));
}
