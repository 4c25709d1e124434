// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelTextButton.h"
#include "protocol/MidiMonitorLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What goes over the wire: every message in and out of the MIDI ports, one line
    each with its time, direction and port, in the words of MessageDecoder, taken
    from a queue that watches the traffic (the application's watches from its start,
    so that what happened before the window was opened is there too). Pause holds the list still (the messages are kept meanwhile and
    shown on Resume), Clear empties it, Copy puts the selected lines on the
    clipboard (Ctrl+C), Save writes every line to a text file. The list keeps the
    last MidiMonitorLog::defaultMaxLines lines, and follows the newest while it is
    scrolled to its end.

    The MIDI threads only queue what passes; while the panel is shown, the list takes
    it on the message thread, at most ten times a second, and only while there is
    something to take.
*/
class MidiMonitorPanel final : public juce::Component,
                               private juce::ListBoxModel,
                               private juce::AsyncUpdater,
                               private juce::Timer
{
public:
    /** Takes from the queue (not owned), which outlives the panel; keeps as many lines
        as the queue holds events. */
    explicit MidiMonitorPanel (MidiTraffic::Queue& queue);
    ~MidiMonitorPanel() override;

    /** Takes what comes from the queue as it comes (on), or leaves it there (off). */
    void follow (bool on);

    void setPaused (bool shouldPause);
    bool isPaused() const noexcept { return paused; }
    void clear();
    /** The selected lines, as they are copied. */
    juce::String selectedText() const;
    /** Puts the selected lines on the clipboard (Copy, Ctrl+C). */
    void copySelection() const;
    /** Every line, as it is saved. */
    juce::String allText() const;
    /** Asks for a file (ChooserFolder: the last folder, else Documents, else home) and
        writes every line to it; false when it could not be written, with a box that
        names the system's reason. */
    bool save();

    /** Takes what was queued now, rather than at the next wake. */
    void takeQueued();

    const MidiMonitorLog& getLog() const noexcept { return log; }
    juce::ListBox& getList() noexcept { return list; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** At most this often the list takes what was queued. */
    static constexpr int takeIntervalMs = 100;
    /** While only Active Sensing comes, its counting line is brought up to date every
        two seconds: ten repaints a second of one number cost more than all the rest
        (once a second still cost an idle editor 0.08 % of a core, twice the goal). */
    static constexpr int sensingTakeIntervalMs = 2000;

    /** Where its Save chooser opened last (ChooserFolder). */
    static constexpr const char* chooserKind = "monitor-folder";

private:
    class Header;

    MidiTraffic::Queue& queue;
    MidiMonitorLog log;
    bool paused = false;
    juce::uint32 lastTake = 0;

    PanelTextButton pauseButton{"Pause", "Holds the list still; what comes meanwhile is shown on Resume"},
        clearButton{"Clear", "Empties the list"}, copyButton{"Copy", "Copies the selected lines (Ctrl+C)"},
        saveButton{"Save...", "Saves every line in a text file (Ctrl+S)"};
    juce::Label status;
    std::unique_ptr<Header> header;
    juce::ListBox list { "MIDI messages", this };

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    void showStatus();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitorPanel)
};

/**
    The "MIDI Monitor" window: a window of its own beside the main one, resizable,
    with the panel above. Its close button (and Escape, Ctrl+W) hides it and stops
    the watching; showing it again goes on with the lines it had.
*/
class MidiMonitorWindow final : public juce::DocumentWindow
{
public:
    /** Shows what the queue (not owned, outliving the window) takes. */
    explicit MidiMonitorWindow (MidiTraffic::Queue& queue);
    ~MidiMonitorWindow() override;

    /** Shows the window in front; the first time beside the given window where its
        screen has room (placeBeside). */
    void open (const juce::Component* beside);

    /** Where the monitor goes beside the main window (frames included) on the screen's
        free area: on its right, else its left, else below, else above, whole where a
        side takes it; else shrunk (down to smallest) on the side with the most room;
        else over the main window, a little down and right of its corner. */
    static juce::Rectangle<int> placeBeside (juce::Rectangle<int> main, juce::Rectangle<int> screen,
                                             juce::Point<int> wanted, juce::Point<int> smallest, int gap);

    static constexpr int minimumWidth = 520;
    static constexpr int minimumHeight = 220;
    static constexpr int gapToMainWindow = 8;
    void closeButtonPressed() override;
    /** Calls onActivationChanged. */
    void activeWindowStatusChanged() override;

    /** The window became the desktop's active one, or stopped being it: the program
        tells whether it was left for another program's window, whichever of its own
        windows lost the focus. */
    std::function<void (bool active)> onActivationChanged;

    MidiMonitorPanel& getPanel() noexcept { return *panel; }

    static constexpr const char* title = "MIDI Monitor";

private:
    MidiMonitorPanel* panel = nullptr;   // the window's content, owned by it
    bool placed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitorWindow)
};
