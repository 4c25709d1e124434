// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TabbedComponentWarp.h"

class GUIParametersTab;
class GUIFirmwareTab;
class PanelTextButton;
class SwitchButton;
struct SettingInfo;

/**
    The main window's content: the "Configuration" and "Firmware Update" tabs, and
    the connection lamp (the CONNECT button, which broadcasts ActionCode::connect) with its label;
    in the tab bar's free middle, the "MIDI Monitor" button (ActionCode::monitor).

    Values reach the tabs only through the setters, which never broadcast.

    The Tab key and screen readers go through the whole window in one reading order
    (the tabs, the lamp, then the shown tab's controls row by row). The panel itself
    holds the keyboard focus until the keyboard reaches a control, so that the first
    Tab goes to the first tab and Shift+Tab to the last control.
*/
class GUIEditorWindow final : public juce::Component,
                              public TabbedComponentWarp::TabbedComponentListener,
                              public juce::ActionBroadcaster,
                              public juce::Button::Listener
{
public:
    GUIEditorWindow();
    ~GUIEditorWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void currentTabChanged (juce::TabbedComponent* tabs, int newCurrentTabIndex,
                            const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;
    /** Ctrl+S, Ctrl+O, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y (Cmd on macOS) broadcast ActionCode::save,
        ActionCode::load, ActionCode::undo and ActionCode::redo; F5 broadcasts ActionCode::readAgain; Ctrl+M
       ActionCode::monitor (the MIDI monitor, also the "MIDI Monitor" button of the tab bar). */
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

    /** Adds the listener to every control of both tabs that broadcasts, and to the tabs. */
    void registerListener (juce::ActionListener* listener);

    void SetFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d);
    /** The firmware tab's line for the firmware file an update would install. */
    void setFileFirmware (const juce::String& text);
    void setAftertouchCurbNum (int value);
    void setVelocityCurbNum (int value);
    void setLegatoState (int value);
    void setKeyboardMode (int value);
    void setArpHold (bool state);
    void setLFORetrig (bool state);
    void setAudioGateThreshold (int value);
    void setChannelOut (int value);
    void setChannelIn (int value);
    /** Shows the value of a setting of SettingTable on its control, without broadcasting. */
    void showSetting (const SettingInfo& setting, int value);
    /** GUIParametersTab::setHoldsInstrumentValues. */
    void setHoldsInstrumentValues (bool holds);

    /** Lights the lamp and sets the label (and what a screen reader says of the lamp),
        without broadcasting. */
    void setConnectedState (bool connected);

    /** While not connected: the lamp lit amber and the label "Firmware loader", for an
        instrument found waiting in its firmware loader; false puts the lamp out again.
        The lamp is green only while connected to the instrument's firmware. */
    void setWaitingInLoader (bool waiting);

    static const char* const ledoff_png;
    static const int ledoff_pngSize;
    static const char* const ledon_png;
    static const int ledon_pngSize;
    static const char* const ledloader_png;
    static const int ledloader_pngSize;

private:
    GUIParametersTab* mParametersTab = nullptr;
    GUIFirmwareTab* mFirmwareTab = nullptr;
    std::unique_ptr<TabbedComponentWarp> mTabs;
    std::unique_ptr<SwitchButton> mConnectButton;
    std::unique_ptr<juce::Label> mConnectionLabel;
    std::unique_ptr<PanelTextButton> mMonitorButton;

    enum class Lamp
    {
        off,
        connected,
        loader
    };
    /** What the application last said; a click on the lamp changes nothing by itself. */
    Lamp mLamp = Lamp::off;
    void showLamp (Lamp lamp);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIEditorWindow)
};
