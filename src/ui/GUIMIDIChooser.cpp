// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIMIDIChooser.h"

#include "ButtonPictures.h"
#include "PanelButton.h"
#include "PanelLayout.h"
#include "ZelphoranArt.h"
#include "protocol/ActionCode.h"
#include "protocol/SettingTable.h"

// Turns clicks, steps and direct moves on two picture knobs into channel values and broadcasts
// them. Each handler computes the next value, hands it to setChannelIn or setChannelOut to store
// and show, and then calls the matching send method, which reads the stored value back. The knobs
// count differently: transmit positions equal the values 0 to 15, while receive positions begin
// with All, which is value 16, so channel values sit one position higher. A combo box also offers
// the transmit channels and broadcasts straight from its own selection.
const char* const GUIMIDIChooser::knob171_png = ZelphoranArt::knob171_png;
const int GUIMIDIChooser::knob171_pngSize = ZelphoranArt::knob171_pngSize;
const char* const GUIMIDIChooser::knob172_png = ZelphoranArt::knob172_png;
const int GUIMIDIChooser::knob172_pngSize = ZelphoranArt::knob172_pngSize;
const char* const GUIMIDIChooser::knob173_png = ZelphoranArt::knob173_png;
const int GUIMIDIChooser::knob173_pngSize = ZelphoranArt::knob173_pngSize;
const char* const GUIMIDIChooser::knob174_png = ZelphoranArt::knob174_png;
const int GUIMIDIChooser::knob174_pngSize = ZelphoranArt::knob174_pngSize;
const char* const GUIMIDIChooser::knob175_png = ZelphoranArt::knob175_png;
const int GUIMIDIChooser::knob175_pngSize = ZelphoranArt::knob175_pngSize;
const char* const GUIMIDIChooser::knob176_png = ZelphoranArt::knob176_png;
const int GUIMIDIChooser::knob176_pngSize = ZelphoranArt::knob176_pngSize;
const char* const GUIMIDIChooser::knob177_png = ZelphoranArt::knob177_png;
const int GUIMIDIChooser::knob177_pngSize = ZelphoranArt::knob177_pngSize;
const char* const GUIMIDIChooser::knob178_png = ZelphoranArt::knob178_png;
const int GUIMIDIChooser::knob178_pngSize = ZelphoranArt::knob178_pngSize;
const char* const GUIMIDIChooser::knob179_png = ZelphoranArt::knob179_png;
const int GUIMIDIChooser::knob179_pngSize = ZelphoranArt::knob179_pngSize;
const char* const GUIMIDIChooser::knob1710_png = ZelphoranArt::knob1710_png;
const int GUIMIDIChooser::knob1710_pngSize = ZelphoranArt::knob1710_pngSize;
const char* const GUIMIDIChooser::knob1711_png = ZelphoranArt::knob1711_png;
const int GUIMIDIChooser::knob1711_pngSize = ZelphoranArt::knob1711_pngSize;
const char* const GUIMIDIChooser::knob1712_png = ZelphoranArt::knob1712_png;
const int GUIMIDIChooser::knob1712_pngSize = ZelphoranArt::knob1712_pngSize;
const char* const GUIMIDIChooser::knob1713_png = ZelphoranArt::knob1713_png;
const int GUIMIDIChooser::knob1713_pngSize = ZelphoranArt::knob1713_pngSize;
const char* const GUIMIDIChooser::knob1714_png = ZelphoranArt::knob1714_png;
const int GUIMIDIChooser::knob1714_pngSize = ZelphoranArt::knob1714_pngSize;
const char* const GUIMIDIChooser::knob1715_png = ZelphoranArt::knob1715_png;
const int GUIMIDIChooser::knob1715_pngSize = ZelphoranArt::knob1715_pngSize;
const char* const GUIMIDIChooser::knob1716_png = ZelphoranArt::knob1716_png;
const int GUIMIDIChooser::knob1716_pngSize = ZelphoranArt::knob1716_pngSize;
const char* const GUIMIDIChooser::knob1717_png = ZelphoranArt::knob1717_png;
const int GUIMIDIChooser::knob1717_pngSize = ZelphoranArt::knob1717_pngSize;

const char* const GUIMIDIChooser::knobBlank_png = ZelphoranArt::knobBlank_png;
const int GUIMIDIChooser::knobBlank_pngSize = ZelphoranArt::knobBlank_pngSize;

juce::Image GUIMIDIChooser::getBlankKnob()
{
    return ButtonPictures::load (knobBlank_png, knobBlank_pngSize);
}

juce::Image GUIMIDIChooser::getKnobFrame (int frame)
{
    // Holds references to the static members rather than copies, so the pointer and the size are
    // read when a picture is loaded.
    struct Picture
    {
        const char* const& data;
        const int& size;
    };

    // Built on the first call and kept. The rows are in frame order, and there must be at least
    // PanelLayout::knobFrames of them, as the index below is limited by that constant and not by
    // the array's length.
    static const Picture frames[] = {
        { GUIMIDIChooser::knob171_png, GUIMIDIChooser::knob171_pngSize },
        { GUIMIDIChooser::knob172_png, GUIMIDIChooser::knob172_pngSize },
        { GUIMIDIChooser::knob173_png, GUIMIDIChooser::knob173_pngSize },
        { GUIMIDIChooser::knob174_png, GUIMIDIChooser::knob174_pngSize },
        { GUIMIDIChooser::knob175_png, GUIMIDIChooser::knob175_pngSize },
        { GUIMIDIChooser::knob176_png, GUIMIDIChooser::knob176_pngSize },
        { GUIMIDIChooser::knob177_png, GUIMIDIChooser::knob177_pngSize },
        { GUIMIDIChooser::knob178_png, GUIMIDIChooser::knob178_pngSize },
        { GUIMIDIChooser::knob179_png, GUIMIDIChooser::knob179_pngSize },
        { GUIMIDIChooser::knob1710_png, GUIMIDIChooser::knob1710_pngSize },
        { GUIMIDIChooser::knob1711_png, GUIMIDIChooser::knob1711_pngSize },
        { GUIMIDIChooser::knob1712_png, GUIMIDIChooser::knob1712_pngSize },
        { GUIMIDIChooser::knob1713_png, GUIMIDIChooser::knob1713_pngSize },
        { GUIMIDIChooser::knob1714_png, GUIMIDIChooser::knob1714_pngSize },
        { GUIMIDIChooser::knob1715_png, GUIMIDIChooser::knob1715_pngSize },
        { GUIMIDIChooser::knob1716_png, GUIMIDIChooser::knob1716_pngSize },
        { GUIMIDIChooser::knob1717_png, GUIMIDIChooser::knob1717_pngSize }
    };

    jassert (frame >= 1 && frame <= PanelLayout::knobFrames);
    // A frame out of range gives the nearest end picture: 0 is limited to 1 and reads entry 0.
    // Within the range, frame 5 reads entry 4.
    const auto& picture = frames[juce::jlimit (1, PanelLayout::knobFrames, frame) - 1];
    return ButtonPictures::load (picture.data, picture.size);
}

GUIMIDIChooser::GUIMIDIChooser()
{
    mMidiOutCombo = std::make_unique<juce::ComboBox> (juce::String());
    addAndMakeVisible (mMidiOutCombo.get());
    mMidiOutCombo->setEditableText (false);
    mMidiOutCombo->setJustificationType (juce::Justification::centredLeft);

    // Item ids start at 1 because juce::ComboBox keeps 0 for no selection. An item's index is one
    // less than its id, which makes it the channel's value.
    for (int channel = 1; channel <= 16; ++channel)
        mMidiOutCombo->addItem ("Channel " + juce::String (channel), channel);

    // Nothing is selected at the start, so this text stands for the starting value 0.
    mMidiOutCombo->setTextWhenNothingSelected ("Channel 1");
    mMidiOutCombo->setTextWhenNoChoicesAvailable (juce::String());
    mMidiOutCombo->addListener (this);

    mMidiInKnob = std::make_unique<PanelButton> ("mMidiInKnob", PanelButton::Kind::knob);
    addAndMakeVisible (mMidiInKnob.get());
    mMidiInKnob->setButtonText ("new button");
    mMidiInKnob->addListener (this);

    mMidiOutKnob = std::make_unique<PanelButton> ("mMidiOutKnob", PanelButton::Kind::knob);
    addAndMakeVisible (mMidiOutKnob.get());
    mMidiOutKnob->setButtonText ("new button");
    mMidiOutKnob->addListener (this);

    // The knobs' positions along their scales, clockwise: the receive knob from All
    // (frame 1) through channels 1 to 16, the transmit knob from channel 1 (frame 2).
    juce::StringArray receiveNames { "All" }, transmitNames;
    juce::Array<juce::Image> receiveFrames { getKnobFrame (1) }, transmitFrames;

    // Frame 1 belongs to All, so channel 1 takes frame 2 and channel 16 takes frame 17. The
    // receive lists end with 17 entries and the transmit lists with 16; names and pictures must
    // stay in the same order, because each pair describes one position.
    for (int channel = 1; channel <= 16; ++channel)
    {
        receiveNames.add ("Channel " + juce::String (channel));
        transmitNames.add ("Channel " + juce::String (channel));
        receiveFrames.add (getKnobFrame (channel + 1));
        transmitFrames.add (getKnobFrame (channel + 1));
    }

    mMidiInKnob->setNoValuePicture (getBlankKnob());
    mMidiOutKnob->setNoValuePicture (getBlankKnob());
    mMidiInKnob->setPositions (receiveNames, receiveFrames);
    mMidiInKnob->setTitle ("Receive channel");
    mMidiInKnob->setExplicitFocusOrder (PanelLayout::FocusOrder::receiveKnob);
    mMidiInKnob->onMoveTo = [this] (int position)
    {
        // Undoes the mapping in setChannelIn: position 0 is All, value 16; position 1 is value 0
        // and position 16 is value 15.
        setChannelIn (position == 0 ? 16 : position - 1);
        sendChannelIn();
    };

    mMidiOutKnob->setPositions (transmitNames, transmitFrames);
    mMidiOutKnob->setTitle ("Transmit channel");
    mMidiOutKnob->setExplicitFocusOrder (PanelLayout::FocusOrder::transmitKnob);
    mMidiOutKnob->onMoveTo = [this] (int position)
    {
        setChannelOut (position);
        sendChannelOut();
    };

    // A right-click turns a knob back by one, round from the first to the last as a
    // click goes round from the last to the first.
    mMidiInKnob->onStepBack = [this]
    {
        // Adding 16 modulo 17 is one step back that never goes below zero in unsigned arithmetic:
        // 0 (channel 1) gives 16 (All), and 16 gives 32 % 17 = 15 (channel 16). The first % 17
        // keeps the sum from overflowing when a very large value is stored.
        setChannelIn ((int)((mChannelIn % 17u + 16u) % 17u));
        sendChannelIn();
    };
    mMidiOutKnob->onStepBack = [this]
    {
        // The mask is modulo 16, so 0 gives 15 and 3 gives 18 & 15 = 2. A stored value above 15
        // comes back into range as well.
        setChannelOut ((int)((mChannelOut + 15u) & 0x0fu));
        sendChannelOut();
    };

    // A name the table lacks leaves its knob without a tooltip.
    for (auto [knob, name] : {std::pair<PanelButton*, const char*>{mMidiInKnob.get(), "midi-in"},
                              {mMidiOutKnob.get(), "midi-out"}})
        if (auto* setting = SettingTable::byName (name))
            knob->setTooltip (
                PanelButton::settingTooltip (setting->label, setting->name, PanelButton::Kind::knob));

    // Both knobs start on the picture of their starting value, channel 1, so the
    // first click turns a knob by one place.
    mMidiInKnob->showPosition (1);
    mMidiOutKnob->showPosition (0);

    // Runs resized, which places the combo box and both knobs, so all three must exist by now.
    setSize (288, 120);

    mChannelIn = 0;
    mChannelOut = 0;
}

GUIMIDIChooser::~GUIMIDIChooser()
{
    mMidiOutCombo = nullptr;
    mMidiInKnob = nullptr;
    mMidiOutKnob = nullptr;
}

void GUIMIDIChooser::paint (juce::Graphics&) {}

void GUIMIDIChooser::resized()
{
    // The boxes are relative to this component and fixed, so a change of its size does not scale
    // them.
    const auto combo = PanelLayout::channelCombo;
    const auto in = PanelLayout::receiveKnob;
    const auto out = PanelLayout::transmitKnob;
    mMidiOutCombo->setBounds (combo.x, combo.y, combo.w, combo.h);
    mMidiInKnob->setBounds (in.x, in.y, in.w, in.h);
    mMidiOutKnob->setBounds (out.x, out.y, out.w, out.h);
}

void GUIMIDIChooser::setChannelIn (int value)
{
    // A negative value becomes a very large unsigned one, so it fails both tests below and, like
    // 17, leaves the picture as it was.
    mChannelIn = (juce::uint32) value;

    // Channels 1 to 16 (values 0 to 15) on frames 2 to 17, All (16) on frame 1.
    if (mChannelIn <= 15)
        mMidiInKnob->showPosition ((int) mChannelIn + 1);
    else if (mChannelIn == 16)
        mMidiInKnob->showPosition (0);
}

void GUIMIDIChooser::setChannelOut (int value)
{
    mChannelOut = (juce::uint32) value;

    // Channels 1 to 16 (values 0 to 15) on frames 2 to 17.
    if (mChannelOut <= 15)
        mMidiOutKnob->showPosition ((int) mChannelOut);
}

void GUIMIDIChooser::sendChannelIn()
{
    // juce::ActionBroadcaster queues the message and delivers it later on the message thread, so
    // listeners do not run inside this call.
    sendActionMessage (ActionCode::withValue (ActionCode::channelIn, (int)mChannelIn));
}

void GUIMIDIChooser::sendChannelOut()
{
    sendActionMessage (ActionCode::withValue (ActionCode::channelOut, (int)mChannelOut));
}

void GUIMIDIChooser::comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged)
{
    // The item index is already the channel value: "Channel 5" has id 5 and index 4, so 4 is sent.
    // mChannelOut and the knob change only through setChannelOut.
    if (comboBoxThatHasChanged == mMidiOutCombo.get())
        sendActionMessage (
            ActionCode::withValue (ActionCode::channelOut, mMidiOutCombo->getSelectedItemIndex()));
}

void GUIMIDIChooser::buttonClicked (juce::Button* button)
{
    if (button == mMidiInKnob.get())
    {
        // Seventeen values in a ring, in the order of the scale: 15 (channel 16) goes to 16 (All),
        // and 16 goes to 17 % 17 = 0 (channel 1).
        setChannelIn ((int) ((mChannelIn + 1u) % 17u));
        sendChannelIn();
    }
    else if (button == mMidiOutKnob.get())
    {
        // Sixteen values and no All, so the mask takes 15 + 1 = 16 to 0.
        setChannelOut ((int) ((mChannelOut + 1u) & 0x0fu));
        sendChannelOut();
    }
}
