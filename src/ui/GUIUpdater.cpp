#include "GUIUpdater.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"

const char* const GUIUpdater::pushButton_down_png = ZelphoranArt::pushButton_down_png;
const int GUIUpdater::pushButton_down_pngSize = ZelphoranArt::pushButton_down_pngSize;
const char* const GUIUpdater::pushButton_over_png = ZelphoranArt::pushButton_over_png;
const int GUIUpdater::pushButton_over_pngSize = ZelphoranArt::pushButton_over_pngSize;
const char* const GUIUpdater::pushButton_up_png = ZelphoranArt::pushButton_up_png;
const int GUIUpdater::pushButton_up_pngSize = ZelphoranArt::pushButton_up_pngSize;

GUIUpdater::GUIUpdater()
{
    mButton = std::make_unique<PanelButton> (juce::String(), PanelButton::Kind::pushButton);
    addAndMakeVisible (mButton.get());
    mButton->addListener (this);
    mButton->setTitle ("Update firmware");
    mButton->setExplicitFocusOrder (PanelLayout::FocusOrder::updateButton);

    const juce::Colour clear (0x00000000);
    mButton->setImages (false, true, true,
                        ButtonPictures::load (pushButton_down_png, pushButton_down_pngSize), 1.0f, clear,
                        ButtonPictures::load (pushButton_over_png, pushButton_over_pngSize), 1.0f, clear,
                        ButtonPictures::load (pushButton_up_png, pushButton_up_pngSize), 1.0f, clear,
                        0.0f);

    setSize (70, 55);
}

GUIUpdater::~GUIUpdater()
{
    mButton = nullptr;
}

void GUIUpdater::paint (juce::Graphics&) {}

void GUIUpdater::resized()
{
    mButton->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void GUIUpdater::buttonClicked (juce::Button* button)
{
    if (button == mButton.get())
        sendActionMessage ("FIRM ");
}
