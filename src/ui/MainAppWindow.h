// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIEditorWindow;
class HoverTooltips;
class ScaledPanel;
class WindowEventPump;
struct SettingInfo;

/**
    The program's one window, titled with the application's name, shown as soon as it
    is made, at 793 x 433. The application pushes values into the interface through
    the setters here and listens to it through registerListener.

    It can be made larger (and maximised): the panel is scaled with it, at its own
    aspect ratio and centred, drawn from its 2x pictures (ScaledPanel); never smaller
    than the panel's own size. The application has it keep its size from one run to
    the next.
*/
class MainAppWindow final : public juce::DocumentWindow
{
public:
    MainAppWindow();
    ~MainAppWindow() override;

    /** Quits the program, unless mayClose says no. */
    void closeButtonPressed() override;
    /** Asked when the person closes the window (not at a logout or a signal): false
        keeps the program running. The application asks first while an upload runs. */
    std::function<bool()> mayClose;
    /** The title, also as the desktop's UTF-8 window name. */
    void setName (const juce::String& newName) override;

    /** Registers the listener with every control that broadcasts, and with the lamp. */
    void registerListener (juce::ActionListener* listener);

    /** The panel the window shows, at its own size: the window's content scales it. */
    GUIEditorWindow& getEditor() noexcept { return *mEditorWindow; }

    /** The window's size in the last run (remembered in the state folder, "window-size"),
        now; and the size it has when it goes, for the next run. Called by the
        application, not by windows made for a look (tests, the panel viewer). */
    void keepSizeBetweenRuns();

    /** Another of the program's windows (the MIDI monitor's) shows its tips through
        this window's one tooltip window. */
    void showTooltipsOf (juce::Component& window);
    /** The tooltip window while the mouse is over one of those windows; else null. */
    juce::TooltipWindow* getTooltipWindow() const noexcept;

    /** Names the port being edited in the title ("Zelphoran Connection: Zelphoran MIDI
        2"), for when more than one Zelphoran is plugged in; empty: the title alone. */
    void showEditedPort (const juce::String& portName);

    /** The size of the panel at scale 1, and so the smallest the window's content takes. */
    static constexpr int panelWidth = 793;
    static constexpr int panelHeight = 433;
    /** The largest, in times the panel's own size. */
    static constexpr int largestScale = 3;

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
    void setConnectedState (bool connected);
    /** The lamp's look for an instrument waiting in its firmware loader (see GUIEditorWindow). */
    void setWaitingInLoader (bool waiting);

    /** Shows the value of a setting of SettingTable on its control; nothing for a
        setting that has none. */
    void showSetting (const SettingInfo& setting, int value);

    /** Whether the Configuration panel holds the instrument's values (they were read
        on the open connection); without them it is dimmed and its controls show no
        value (GUIParametersTab::setHoldsInstrumentValues). */
    void setHoldsInstrumentValues (bool holds);

    /** Calls activationChanged. */
    void activeWindowStatusChanged() override;
    /** This window or another of the program's (the MIDI monitor) became the active
        one, or stopped being it. Back in front after another program's window was, it
        broadcasts ActionCode::readAgain (the settings read again), whichever of the program's windows
        had lost the focus and whichever takes it back; after a box or another window of
        this program, nothing. Which of them it was is told once the focus has settled
        (awaySettleMs). */
    void activationChanged (bool active);

    /** Whether a window of this program is the desktop's active one: JUCE's answer,
        unless a test put another here (a test cannot move a desktop's focus). */
    std::function<bool()> programInFront = [] { return juce::Process::isForegroundProcess(); };

    /** How long after the window stopped being active it looks where the focus went:
        on X the focus leaves one window before it reaches the next. */
    static constexpr int awaySettleMs = 50;

    /** How long the mouse rests on a control before its tooltip shows. */
    static constexpr int tooltipDelayMs = 700;

private:
    class ModalWatcher;
    class AwayWatcher;

    std::unique_ptr<GUIEditorWindow> mEditorWindow;
    std::unique_ptr<ScaledPanel> mScaledPanel;
    bool mKeepsSize = false;
    juce::String mSizeAtStart;
    std::unique_ptr<ModalWatcher> mModalWatcher;
    std::unique_ptr<AwayWatcher> mAwayWatcher;
    std::unique_ptr<WindowEventPump> mEventPump;
    // The program's one tooltip window: the main window's and the MIDI monitor's tips.
    std::unique_ptr<HoverTooltips> mTooltips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
