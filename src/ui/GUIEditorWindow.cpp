// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUIEditorWindow.h"

#include "ButtonPictures.h"
#include "GUIFirmwareTab.h"
#include "GUIParametersTab.h"
#include "PanelFocusOrder.h"
#include "PanelLayout.h"
#include "PanelTextButton.h"
#include "SwitchButton.h"
#include "ZelphoranArt.h"
#include "protocol/ActionCode.h"

// Passes values from the application to the two tabs, and turns clicks and shortcuts in the window
// into action messages. The constructor builds the tabs, the lamp with its label and the monitor
// button, then keeps plain pointers to the two tab pages, through which the setters work. Messages
// the other way leave from this object for the lamp, the monitor button and the keys, and from the
// tabs and their controls for listeners added by registerListener. The connection state is held in
// mLamp, which only showLamp changes, so a click on the lamp cannot alter it.
const char* const GUIEditorWindow::ledoff_png = ZelphoranArt::ledoff_png;
const int GUIEditorWindow::ledoff_pngSize = ZelphoranArt::ledoff_pngSize;
const char* const GUIEditorWindow::ledon_png = ZelphoranArt::ledon_png;
const int GUIEditorWindow::ledon_pngSize = ZelphoranArt::ledon_pngSize;
const char* const GUIEditorWindow::ledloader_png = ZelphoranArt::ledloader_png;
const int GUIEditorWindow::ledloader_pngSize = ZelphoranArt::ledloader_pngSize;

namespace
{
const char* const connectTooltip =
    "The lamp is the CONNECT button, lit while the Zelphoran is connected: a click looks "
    "for it again and reads its nine settings";
} // namespace

GUIEditorWindow::GUIEditorWindow()
{
    mTabs = std::make_unique<TabbedComponentWarp> (juce::TabbedButtonBar::TabsAtTop);
    // The tabs must be added before the lamp, the label and the monitor button: later children lie
    // in front, and those three overlap the tab bar.
    addAndMakeVisible (mTabs.get());
    mTabs->setTabBarDepth (30);
    // The last argument makes the tab component the owner of the page, which it deletes with
    // itself.
    mTabs->addTab ("Configuration", juce::Colours::black, new GUIParametersTab(), true);
    mTabs->addTab ("Firmware Update", juce::Colours::black, new GUIFirmwareTab(), true);
    mTabs->setCurrentTabIndex (0, true);

    mConnectButton = std::make_unique<SwitchButton> (juce::String());
    addAndMakeVisible (mConnectButton.get());
    mConnectButton->setButtonText ("CONNECT");
    mConnectButton->addListener (this);
    mConnectButton->setTitle ("Connect");
    mConnectButton->setStateText ("Not connected");
    mConnectButton->setExplicitFocusOrder (PanelLayout::FocusOrder::connectLamp);
    mConnectButton->setTooltip (connectTooltip);
    // The first argument keeps the button at the size resized gives it. The third picture is the
    // pressed one, which an image button also shows while toggled on, so the toggle state is what
    // lights the lamp. These pictures match the initial Lamp::off, which lets showLamp skip
    // reloading them until the state changes.
    mConnectButton->setImages (false, true, true,
                               ButtonPictures::load (ledoff_png, ledoff_pngSize), 1.0f, juce::Colour (0x9c85796b),
                               ButtonPictures::load (ledoff_png, ledoff_pngSize), 1.0f, juce::Colour (0x54c9d22d),
                               ButtonPictures::load (ledon_png, ledon_pngSize), 1.0f, juce::Colour (0x00378f0b),
                               0.0f);

    mConnectionLabel = std::make_unique<juce::Label> ("new label", "NOT Connected");
    addAndMakeVisible (mConnectionLabel.get());
    mConnectionLabel->setFont (juce::Font (15.0f, juce::Font::plain));
    mConnectionLabel->setJustificationType (juce::Justification::centredRight);
    mConnectionLabel->setEditable (false, false, false);
    mConnectionLabel->setColour (juce::Label::textColourId, juce::Colour (0xfffffcfc));
    mConnectionLabel->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    mConnectionLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    mConnectionLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    mConnectionLabel->setTooltip (connectTooltip);
    mConnectionLabel->setHelpText (connectTooltip);

    // The tab bar's free stretch, left of the label: seen from both tabs, and in no
    // place of the panels.
    mMonitorButton = std::make_unique<PanelTextButton> (
        "MIDI Monitor", "Shows every MIDI message to and from the instrument (Ctrl+M)",
        PanelLayout::FocusOrder::monitorButton);
    addAndMakeVisible (mMonitorButton.get());
    mMonitorButton->addListener (this);

    mTabs->addListener (this);

    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // This calls resized at once, which uses all four children, so it must come after they are
    // created.
    setSize (795, 435);

    // Plain pointers to pages that mTabs owns. The setters below use them directly, so the
    // parameters page must stay at index 0 and the firmware page at index 1, here and in
    // registerListener.
    mParametersTab = dynamic_cast<GUIParametersTab*> (mTabs->getTabContentComponent (0));
    mFirmwareTab = dynamic_cast<GUIFirmwareTab*> (mTabs->getTabContentComponent (1));
}

GUIEditorWindow::~GUIEditorWindow()
{
    // Both pointers are cleared before mTabs goes, since its pages are deleted with it.
    mParametersTab = nullptr;
    mFirmwareTab = nullptr;
    mTabs = nullptr;
    mConnectButton = nullptr;
    mConnectionLabel = nullptr;
    mMonitorButton = nullptr;
}

void GUIEditorWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void GUIEditorWindow::resized()
{
    // The layout is fixed to the 795 by 435 size set in the constructor. The lamp fills the
    // 30-high tab bar from x 768 to 792, and the label ends at 640 + 120 = 760, leaving 8 units
    // between them.
    mTabs->setBounds (0, 0, 795, 435);
    mConnectButton->setBounds (768, 0, 24, 30);
    mConnectionLabel->setBounds (640, 2, 120, 24);
    mMonitorButton->setBounds (PanelLayout::monitorButton.x, PanelLayout::monitorButton.y, PanelLayout::monitorButton.w,
                               PanelLayout::monitorButton.h);
}

// Nothing to do on a change of tab: the setters update the hidden page as well as the shown one.
void GUIEditorWindow::currentTabChanged (juce::TabbedComponent*, int, const juce::String&) {}

void GUIEditorWindow::buttonClicked (juce::Button* button)
{
    if (button == mConnectButton.get())
    {
        // The click toggled the lamp; it shows the connection, which the search will change.
        mConnectButton->setToggleState (mLamp != Lamp::off, juce::dontSendNotification);
        // The message is delivered later, from the message loop. Until the application answers
        // through setConnectedState or setWaitingInLoader, the lamp keeps its present state.
        sendActionMessage (ActionCode::connect);
    }
    else if (button == mMonitorButton.get())
        sendActionMessage (ActionCode::monitor);
}

// A key reaches this method when the focused child and the parents between have not used it, or
// when the window itself has the focus. Returning false passes it on to the next parent.
bool GUIEditorWindow::keyPressed (const juce::KeyPress& key)
{
    // Stands for Cmd on macOS and for Ctrl elsewhere.
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const struct
    {
        juce::KeyPress key;
        const char* message;
    } shortcuts[] = {
        {juce::KeyPress ('s', command, 0), ActionCode::save},
        {juce::KeyPress ('o', command, 0), ActionCode::load},
        {juce::KeyPress ('z', command, 0), ActionCode::undo},
        {juce::KeyPress ('z', command | shift, 0), ActionCode::redo},
        {juce::KeyPress ('y', command, 0), ActionCode::redo},
        {juce::KeyPress (juce::KeyPress::F5Key), ActionCode::readAgain},
        {juce::KeyPress ('m', command, 0), ActionCode::monitor},
    };

    for (auto& s : shortcuts)
    {
        // The modifiers must match exactly, so Ctrl+Shift+Z finds the redo entry and not the undo
        // one above it, and F5 counts only without modifiers. The text character of 0 in the table
        // leaves the typed character out of the comparison.
        if (key == s.key)
        {
            sendActionMessage (s.message);
            return true;
        }
    }
    return false;
}

std::unique_ptr<juce::ComponentTraverser> GUIEditorWindow::createKeyboardFocusTraverser()
{
    // Serves the Tab key; createFocusTraverser below serves screen readers, with the flag false.
    // Children that are not focus containers themselves ask their parents, so the order set here
    // also covers the controls inside the tabs.
    return std::make_unique<PanelFocusOrder> (*this, true);
}

std::unique_ptr<juce::ComponentTraverser> GUIEditorWindow::createFocusTraverser()
{
    return std::make_unique<PanelFocusOrder> (*this, false);
}

// Does not add the listener to this window. Whoever wants the lamp, the monitor button and the
// shortcuts must also call addActionListener on the window itself.
void GUIEditorWindow::registerListener (juce::ActionListener* listener)
{
    auto* parameters = dynamic_cast<GUIParametersTab*> (mTabs->getTabContentComponent (0));
    auto* firmware = dynamic_cast<GUIFirmwareTab*> (mTabs->getTabContentComponent (1));

    if (parameters != nullptr)
        parameters->registerListener (listener);

    if (firmware != nullptr)
        firmware->registerListener (listener);

    if (parameters != nullptr)
        parameters->addActionListener (listener);

    if (firmware != nullptr)
        firmware->addActionListener (listener);
}

void GUIEditorWindow::SetFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    mFirmwareTab->SetFirmwareVersion (a, b, c, d);
}

void GUIEditorWindow::setFileFirmware (const juce::String& text)
{
    mFirmwareTab->setFileFirmware (text);
}

void GUIEditorWindow::setAftertouchCurbNum (int value) { mParametersTab->setAftertouchCurbNum (value); }
void GUIEditorWindow::setVelocityCurbNum (int value)   { mParametersTab->setVelocityCurbNum (value); }
void GUIEditorWindow::setLegatoState (int value)       { mParametersTab->setLegatoState (value); }
void GUIEditorWindow::setKeyboardMode (int value)      { mParametersTab->setKeyboardMode (value); }
void GUIEditorWindow::setArpHold (bool state)          { mParametersTab->setArpHold (state); }
void GUIEditorWindow::setLFORetrig (bool state)        { mParametersTab->setLFORetrig (state); }
void GUIEditorWindow::setAudioGateThreshold (int value) { mParametersTab->setAudioGateThreshold (value); }
void GUIEditorWindow::setChannelOut (int value)        { mParametersTab->setChannelOut (value); }
void GUIEditorWindow::setChannelIn (int value)         { mParametersTab->setChannelIn (value); }
void GUIEditorWindow::showSetting (const SettingInfo& setting, int value) { mParametersTab->showSetting (setting, value); }
void GUIEditorWindow::setHoldsInstrumentValues (bool holds)
{
    mParametersTab->setHoldsInstrumentValues (holds);
}

// False also ends the amber loader state, so setWaitingInLoader (true) has to come after this
// call, not before it.
void GUIEditorWindow::setConnectedState (bool connected)
{
    showLamp (connected ? Lamp::connected : Lamp::off);
}

// Ignored while connected, in both directions: a late true cannot turn the green lamp amber, and a
// false cannot put it out.
void GUIEditorWindow::setWaitingInLoader (bool waiting)
{
    if (mLamp != Lamp::connected)
        showLamp (waiting ? Lamp::loader : Lamp::off);
}

void GUIEditorWindow::showLamp (Lamp lamp)
{
    // The pictures are set again only on a change. The toggle state and the texts below are set on
    // every call.
    if (lamp != mLamp)
    {
        // The lit picture is green for the firmware, amber for the loader.
        const bool amber = lamp == Lamp::loader;
        mConnectButton->setImages (false, true, true,
                                   ButtonPictures::load (ledoff_png, ledoff_pngSize), 1.0f, juce::Colour (0x9c85796b),
                                   ButtonPictures::load (ledoff_png, ledoff_pngSize), 1.0f, juce::Colour (0x54c9d22d),
                                   amber ? ButtonPictures::load (ledloader_png, ledloader_pngSize)
                                         : ButtonPictures::load (ledon_png, ledon_pngSize),
                                   1.0f, juce::Colour (0x00378f0b), 0.0f);
    }
    mLamp = lamp;

    // Both connected and loader switch the lamp on; only the pictures chosen above tell them
    // apart. Without dontSendNotification the change could reach the button's listeners as if it
    // had been clicked.
    mConnectButton->setToggleState (lamp != Lamp::off, juce::dontSendNotification);
    mConnectionLabel->setText (lamp == Lamp::connected ? "Connected" : lamp == Lamp::loader ? "Firmware loader" : "NOT Connected",
                               juce::dontSendNotification);
    mConnectButton->setStateText (lamp == Lamp::connected ? "Connected"
                                  : lamp == Lamp::loader  ? "Not connected: the Zelphoran waits in its firmware loader"
                                                          : "Not connected");
}
