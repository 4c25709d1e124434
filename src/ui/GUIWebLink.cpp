#include "GUIWebLink.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "platform/DesktopServices.h"
#include "ZelphoranArt.h"

const char* const GUIWebLink::pushButton_down_png = ZelphoranArt::pushButton_down_png;
const int GUIWebLink::pushButton_down_pngSize = ZelphoranArt::pushButton_down_pngSize;
const char* const GUIWebLink::pushButton_over_png = ZelphoranArt::pushButton_over_png;
const int GUIWebLink::pushButton_over_pngSize = ZelphoranArt::pushButton_over_pngSize;
const char* const GUIWebLink::pushButton_up_png = ZelphoranArt::pushButton_up_png;
const int GUIWebLink::pushButton_up_pngSize = ZelphoranArt::pushButton_up_pngSize;

GUIWebLink::GUIWebLink()
{
    mButton = std::make_unique<PanelButton> (juce::String(), PanelButton::Kind::webLink);
    addAndMakeVisible (mButton.get());
    mButton->addListener (this);
    mButton->setTitle ("Check update");
    mButton->setDescription ("Opens the product page in the web browser");
    mButton->setExplicitFocusOrder (PanelLayout::FocusOrder::webLinkButton);

    const juce::Colour clear (0x00000000);
    mButton->setImages (false, true, true,
                        ButtonPictures::load (pushButton_down_png, pushButton_down_pngSize), 1.0f, clear,
                        ButtonPictures::load (pushButton_over_png, pushButton_over_pngSize), 1.0f, clear,
                        ButtonPictures::load (pushButton_up_png, pushButton_up_pngSize), 1.0f, clear,
                        0.0f);

    setSize (70, 55);
}

GUIWebLink::~GUIWebLink()
{
    mButton = nullptr;
}

void GUIWebLink::paint (juce::Graphics&) {}

void GUIWebLink::resized()
{
    mButton->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void GUIWebLink::buttonClicked (juce::Button* button)
{
    if (button == mButton.get())
        DesktopServices::current().launchInDefaultBrowser (juce::URL (ZELPHORAN_PRODUCT_URL));
}
