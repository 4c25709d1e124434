// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIMIDIChooser;
class GUIInputGain;
class GUIKeyboard;
class GUILFO;
class GUIVelocitySelector;
class GUIAftertouchSelector;
class GUIArpHold;
class PanelTextButton;
struct SettingInfo;

/**
    The "Configuration" tab: the instrument's global settings as levers and knobs on
    a printed panel. The setters move the controls without broadcasting; clicks make
    the controls broadcast to the listeners given to registerListener.

    Two push buttons under the panel's levers keep the settings in a file: "Save
    settings..." and "Load settings..." broadcast ActionCode::save and ActionCode::load from the tab itself.
*/
class GUIParametersTab final : public juce::Component,
                               public juce::ActionBroadcaster,
                               private juce::Button::Listener
{
public:
    GUIParametersTab();
    ~GUIParametersTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Adds the listener to every control that broadcasts. */
    void registerListener (juce::ActionListener* listener);

    void setAudioGateThreshold (int value);
    void setKeyboardMode (int value);
    /** Any value above 0 means legato on. */
    void setLegatoState (int value);
    void setLFORetrig (bool state);
    void setArpHold (bool state);
    void setVelocityCurbNum (int value);
    void setAftertouchCurbNum (int value);
    void setChannelIn (int value);
    void setChannelOut (int value);

    /** Shows the value of a setting of SettingTable on its control, as the setter of
        that control does; nothing for a setting that has no control here. */
    void showSetting (const SettingInfo& setting, int value);

    /** Whether the panel holds the instrument's values: from a settings read until the
        connection closes. Without them (not connected, or not read yet) the panel is
        dimmed, says so, and its levers and knobs show no value (a lever's empty slot, a
        knob without its pointer; "No value" to a screen reader); the values set
        meanwhile are kept and shown once it holds the instrument's again. */
    void setHoldsInstrumentValues (bool holds);
    bool holdsInstrumentValues() const noexcept { return holdsValues; }

    /** What the dimmed panel says. */
    static constexpr const char* noValuesCaption =
        "NOT CONNECTED: THE ZELPHORAN'S SETTINGS SHOW HERE ONCE IT IS CONNECTED";

    static const char* const mainPanel_backGround_png4;
    static const int mainPanel_backGround_png4Size;

private:
    std::unique_ptr<GUIMIDIChooser> mMidiChooser;
    std::unique_ptr<GUIInputGain> mInputGain;
    std::unique_ptr<GUIKeyboard> mKeyboard;
    std::unique_ptr<GUILFO> mLFO;
    std::unique_ptr<GUIVelocitySelector> mVelocity;
    std::unique_ptr<GUIAftertouchSelector> mAftertouch;
    std::unique_ptr<GUIArpHold> mArpHold;
    juce::Image mBackground;
    bool holdsValues = true;
    std::unique_ptr<PanelTextButton> mSaveButton;
    std::unique_ptr<PanelTextButton> mLoadButton;

    void buttonClicked (juce::Button* button) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIParametersTab)
};
