// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIFirmwareTab.h"

#include "ButtonPictures.h"
#include "GUIUpdater.h"
#include "GUIWebLink.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"
#include "protocol/FirmwareVersion.h"

// Shows the instrument's firmware version beside that of the file an update would install, over a
// printed background, with the update and web-link buttons. The constructor creates every child
// before it sets the size, because that runs resized, which places them all from PanelLayout.
// After that the tab changes only through its two text setters, which send no notification. The
// update button broadcasts for itself, so registerListener hands the listener straight to it.
const char* const GUIFirmwareTab::updatePanel_backGround_png = ZelphoranArt::updatePanel_backGround_jpg;
const int GUIFirmwareTab::updatePanel_backGround_pngSize = ZelphoranArt::updatePanel_backGround_jpgSize;

namespace
{
// The caller must keep the returned pointer: adding a label to a parent makes it visible but does
// not give the parent ownership.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, juce::Colour textColour)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    label->setFont (juce::Font (15.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

void place (juce::Component& child, const PanelLayout::Box& box)
{
    child.setBounds (box.x, box.y, box.w, box.h);
}
} // namespace

GUIFirmwareTab::GUIFirmwareTab()
{
    mUpdater = std::make_unique<GUIUpdater>();
    addAndMakeVisible (mUpdater.get());

    mCaptionLabel = makeLabel ("Firmware Version:", juce::Colour (0xffffffff));
    addAndMakeVisible (mCaptionLabel.get());

    mVersionLabel = makeLabel ("Unknown", juce::Colour (0xfffffefe));
    addAndMakeVisible (mVersionLabel.get());

    // Read by screen readers in their place, before the buttons; the keyboard passes them.
    mCaptionLabel->setExplicitFocusOrder (PanelLayout::FocusOrder::firmwareCaption);
    // The explicit order decides the reading place, so the file labels further down can be created
    // after the web link and still be read where their numbers put them.
    mVersionLabel->setExplicitFocusOrder (PanelLayout::FocusOrder::firmwareVersion);

    mWebLink = std::make_unique<GUIWebLink>();
    addAndMakeVisible (mWebLink.get());

    // What an update would install, beside what the instrument runs.
    mFileCaptionLabel = makeLabel ("Firmware file:", juce::Colour (0xffffffff));
    addAndMakeVisible (mFileCaptionLabel.get());
    mFileVersionLabel = makeLabel ("Unknown", juce::Colour (0xfffffefe));
    addAndMakeVisible (mFileVersionLabel.get());
    mFileCaptionLabel->setExplicitFocusOrder (PanelLayout::FocusOrder::fileFirmwareCaption);
    mFileVersionLabel->setExplicitFocusOrder (PanelLayout::FocusOrder::fileFirmwareVersion);

    // The bytes are the jpg art, whatever the constant is called; load takes PNG and JPEG alike.
    // This is the 1x picture, and paint picks the one to draw.
    mBackground = ButtonPictures::load (updatePanel_backGround_png, updatePanel_backGround_pngSize);

    setSize (PanelLayout::panelWidth, PanelLayout::panelHeight);
}

GUIFirmwareTab::~GUIFirmwareTab()
{
    mUpdater = nullptr;
    mCaptionLabel = nullptr;
    mVersionLabel = nullptr;
    mWebLink = nullptr;
    mFileCaptionLabel = nullptr;
    mFileVersionLabel = nullptr;
}

void GUIFirmwareTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    // The picture is fitted into the panel's rectangle, so the 2x twin covers the same area as the
    // 1x picture and only adds detail. At a scale of 2 the twin is drawn; at 1 the picture itself.
    g.drawImageWithin (ButtonPictures::forScale (mBackground, ButtonPictures::scaleOf (g)),
                       0, 0, PanelLayout::panelWidth, PanelLayout::panelHeight,
                       juce::RectanglePlacement::centred, false);
}

void GUIFirmwareTab::resized()
{
    place (*mUpdater, PanelLayout::updateButton);
    place (*mCaptionLabel, PanelLayout::firmwareCaption);
    place (*mVersionLabel, PanelLayout::firmwareVersion);
    place (*mWebLink, PanelLayout::webLinkButton);
    place (*mFileCaptionLabel, PanelLayout::fileFirmwareCaption);
    place (*mFileVersionLabel, PanelLayout::fileFirmwareVersion);
}

void GUIFirmwareTab::setFileFirmware (const juce::String& text)
{
    mFileVersionLabel->setText (text, juce::dontSendNotification);
}

void GUIFirmwareTab::SetFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    mVersionLabel->setText (FirmwareVersion (a, b, c, d).toText(), juce::dontSendNotification);
}

// Covers the update button only. Messages sent by the tab itself need addActionListener on the
// tab, which GUIEditorWindow::registerListener calls as well.
void GUIFirmwareTab::registerListener (juce::ActionListener* listener)
{
    mUpdater->addActionListener (listener);
}
