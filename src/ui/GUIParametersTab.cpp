// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIParametersTab.h"

#include "ButtonPictures.h"
#include "GUIAftertouchSelector.h"
#include "GUIArpHold.h"
#include "GUIInputGain.h"
#include "GUIKeyboard.h"
#include "GUILFO.h"
#include "GUIMIDIChooser.h"
#include "GUIVelocitySelector.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "PanelTextButton.h"
#include "ZelphoranArt.h"
#include "protocol/ActionCode.h"
#include "protocol/SettingTable.h"

// Builds the parameters panel: it creates the controls, places them from PanelLayout's boxes over
// one background picture, and passes values and listeners on to them. Values come in through
// showSetting, which finds the control by the setting's name and calls the matching setter. User
// changes go out from the controls themselves to whoever registerListener added, while the Save
// and Load buttons broadcast from the tab. One flag, holdsValues, says whether the controls show
// the instrument's values and decides how the panel and its buttons look.
const char* const GUIParametersTab::mainPanel_backGround_png4 = ZelphoranArt::mainPanel_backGround_jpg;
const int GUIParametersTab::mainPanel_backGround_png4Size = ZelphoranArt::mainPanel_backGround_jpgSize;

namespace
{
void place (juce::Component& child, const PanelLayout::Box& box)
{
    child.setBounds (box.x, box.y, box.w, box.h);
}
} // namespace

GUIParametersTab::GUIParametersTab()
{
    // The controls and both buttons must exist before setSize at the end, because it calls
    // resized, which dereferences each of them.
    mMidiChooser = std::make_unique<GUIMIDIChooser>();
    addAndMakeVisible (mMidiChooser.get());
    mInputGain = std::make_unique<GUIInputGain>();
    addAndMakeVisible (mInputGain.get());
    mKeyboard = std::make_unique<GUIKeyboard>();
    addAndMakeVisible (mKeyboard.get());
    mLFO = std::make_unique<GUILFO>();
    addAndMakeVisible (mLFO.get());
    mVelocity = std::make_unique<GUIVelocitySelector>();
    addAndMakeVisible (mVelocity.get());
    mAftertouch = std::make_unique<GUIAftertouchSelector>();
    addAndMakeVisible (mAftertouch.get());
    mArpHold = std::make_unique<GUIArpHold>();
    addAndMakeVisible (mArpHold.get());

    // The member's name says png4, but its data is the art's jpg resource.
    mBackground = ButtonPictures::load (mainPanel_backGround_png4, mainPanel_backGround_png4Size);

    // After the levers and knobs in the Tab order, as they are placed below them.
    mSaveButton = std::make_unique<PanelTextButton> ("Save settings...",
                                                     "Saves the nine settings in a SysEx file (Ctrl+S)",
                                                     PanelLayout::FocusOrder::saveSettings);
    mLoadButton = std::make_unique<PanelTextButton> (
        "Load settings...", "Sends the settings of a SysEx file to the instrument (Ctrl+O)",
        PanelLayout::FocusOrder::loadSettings);
    // Plain pointers, since a braced list would have to copy the unique_ptrs.
    for (auto* button : {mSaveButton.get(), mLoadButton.get()})
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (PanelLayout::panelWidth, PanelLayout::panelHeight);
}

GUIParametersTab::~GUIParametersTab()
{
    mMidiChooser = nullptr;
    mInputGain = nullptr;
    mKeyboard = nullptr;
    mLFO = nullptr;
    mVelocity = nullptr;
    mAftertouch = nullptr;
    mArpHold = nullptr;
    mSaveButton = nullptr;
    mLoadButton = nullptr;
}

void GUIParametersTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    // On a high-density display the 2x picture, reduced into the same place.
    g.drawImageWithin (ButtonPictures::forScale (mBackground, ButtonPictures::scaleOf (g)),
                       0, 0, PanelLayout::panelWidth, PanelLayout::panelHeight,
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                       false);

    if (holdsValues)
        return;

    // Not the instrument's values: the panel dimmed below its header, and saying why
    // over the line that tells how to work it.
    const auto below = PanelLayout::noValuesDimmedFrom;
    // Half-transparent black over what is already drawn. JUCE paints children after their parent,
    // so this dims the background only; setHoldsInstrumentValues changes the look of the controls.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (0, below, PanelLayout::panelWidth, PanelLayout::panelHeight - below);
    const auto caption = PanelLayout::noValuesCaption;
    g.setColour (juce::Colour (0xff141517));
    // Drawn after the dimming, so the caption keeps its full colours. The box reaches 6 pixels
    // past the text on both sides, hence the 12 added to the width.
    g.fillRect (caption.x - 6, caption.y, caption.w + 12, caption.h);
    g.setColour (juce::Colour (0xffe0902a));
    g.setFont (juce::Font (11.0f, juce::Font::bold).withExtraKerningFactor (0.1f));
    g.drawText (noValuesCaption, caption.x, caption.y, caption.w, caption.h, juce::Justification::centredLeft,
                true);
}

void GUIParametersTab::setHoldsInstrumentValues (bool holds)
{
    if (holdsValues == holds)
        return;
    holdsValues = holds;

    // A std::function, because the lambda calls itself by name. It captures mark by reference, so
    // it must not be kept beyond this call.
    std::function<void (juce::Component&)> mark = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // PanelButtons sit inside the controls, as the channel knobs do, so the walk goes down
            // through every level. setShowsNoValue must not add or remove children, as their list
            // is being iterated.
            if (auto* button = dynamic_cast<PanelButton*> (child))
                button->setShowsNoValue (!holds);
            mark (*child);
        }
    };
    mark (*this);

    // They still answer (with what editing waits for), but look as dim as the panel.
    for (auto* button : {mSaveButton.get(), mLoadButton.get()})
        button->setAlpha (holds ? 1.0f : 0.6f);
    // paint reads holdsValues, so the dimming and the caption need a redraw to appear or go.
    repaint();
}

void GUIParametersTab::resized()
{
    place (*mMidiChooser, PanelLayout::channelChooser);
    place (*mInputGain, PanelLayout::inputGain);
    place (*mKeyboard, PanelLayout::keyboard);
    place (*mLFO, PanelLayout::lfo);
    place (*mVelocity, PanelLayout::velocity);
    place (*mAftertouch, PanelLayout::aftertouch);
    place (*mArpHold, PanelLayout::arpHold);
    place (*mSaveButton, PanelLayout::saveSettings);
    place (*mLoadButton, PanelLayout::loadSettings);
}

void GUIParametersTab::buttonClicked (juce::Button* button)
{
    // Sent from the tab's own broadcaster, as the action code alone with no value after it.
    if (button == mSaveButton.get())
        sendActionMessage (ActionCode::save);
    else if (button == mLoadButton.get())
        sendActionMessage (ActionCode::load);
}

void GUIParametersTab::registerListener (juce::ActionListener* listener)
{
    // The listener joins the seven controls' broadcasters and not the tab's, so one that wants
    // Save and Load must also be added to the tab itself. A broadcaster keeps a plain pointer: the
    // listener must outlive the controls or be removed from them first.
    mMidiChooser->addActionListener (listener);
    mInputGain->addActionListener (listener);
    mKeyboard->addActionListener (listener);
    mLFO->addActionListener (listener);
    mArpHold->addActionListener (listener);
    mVelocity->addActionListener (listener);
    mAftertouch->addActionListener (listener);
}

void GUIParametersTab::setAudioGateThreshold (int value) { mInputGain->setAudioGateThreshold (value); }
void GUIParametersTab::setKeyboardMode (int value)       { mKeyboard->setMode (value); }
// Anything above 0 counts as On here, while showSetting turns LFO retrigger and arp hold on for
// exactly 1: a 2 shows legato On but retrigger Off.
void GUIParametersTab::setLegatoState (int value)        { mKeyboard->setLegato (value > 0); }
void GUIParametersTab::setLFORetrig (bool state)         { mLFO->setRetrig (state); }
void GUIParametersTab::setArpHold (bool state)           { mArpHold->setArpHold (state); }
void GUIParametersTab::setVelocityCurbNum (int value)    { mVelocity->setCurb (value); }
void GUIParametersTab::setAftertouchCurbNum (int value)  { mAftertouch->setCurb (value); }
void GUIParametersTab::setChannelIn (int value)          { mMidiChooser->setChannelIn (value); }
void GUIParametersTab::setChannelOut (int value)         { mMidiChooser->setChannelOut (value); }

void GUIParametersTab::showSetting (const SettingInfo& setting, int value)
{
    // The control of each setting, by its name in SettingTable.
    static const struct
    {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so one static table serves
        // any tab, which is passed in as t.
        void (*show) (GUIParametersTab&, int);
    } controls[] = {
        { "midi-in",          [] (GUIParametersTab& t, int v) { t.setChannelIn (v); } },
        { "midi-out",         [] (GUIParametersTab& t, int v) { t.setChannelOut (v); } },
        { "audio-gate",       [] (GUIParametersTab& t, int v) { t.setAudioGateThreshold (v); } },
        { "lfo-retrigger",    [] (GUIParametersTab& t, int v) { t.setLFORetrig (v == 1); } },
        { "arp-hold",         [] (GUIParametersTab& t, int v) { t.setArpHold (v == 1); } },
        { "note-priority",    [] (GUIParametersTab& t, int v) { t.setKeyboardMode (v); } },
        { "legato",           [] (GUIParametersTab& t, int v) { t.setLegatoState (v); } },
        { "velocity-curve",   [] (GUIParametersTab& t, int v) { t.setVelocityCurbNum (v); } },
        { "aftertouch-curve", [] (GUIParametersTab& t, int v) { t.setAftertouchCurbNum (v); } },
    };

    for (auto& c : controls)
    {
        // Compares the text, case included. A setting without a row here changes nothing and gives
        // no sign, so a new one needs its own row with the table's exact name.
        if (juce::String (c.name) == setting.name)
        {
            c.show (*this, value);
            return;
        }
    }
}
