// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConnectionWatcher.h"
#include "EditorUpdateFront.h"
#include "PanelSettings.h"
#include "actionListenerProxy.h"
#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"
#include "midi/MidiTraffic.h"
#include "protocol/MidiMonitorLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

class MainAppWindow;
class MidiMonitorWindow;
class InstanceChannel;
class QuitSignals;
class PanelLookAndFeel;

/**
    The program's application object: it finds the instrument and keeps the
    connection with it, reads its settings into the main window, performs the
    interface's action messages and starts firmware updates.

    The panel's settings are PanelSettings'; the table of action messages is in
    EditorDispatch.cpp; which firmware file and which instrument, FirmwareFileChoice
    and InstrumentChoice; what the update shows, EditorUpdateFront.

    Everything runs on the message thread except handleIncomingMidiMessage, which
    runs on the MIDI input thread.
*/
class zelphoranEditorApplication final : public juce::JUCEApplication,
                                         public MidiInputPortCallback,
                                         public actionListenerProxy,
                                         private ConnectionWatcher::Owner,
                                         private PanelSettings::Connection
{
public:
    zelphoranEditorApplication();
    ~zelphoranEditorApplication() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;
    void actionListenerCallback (const juce::String& message) override;

    /** Searches for the instrument until it is found or the user gives up. */
    void connectHardware();
    /** Closes the connection, if one is open. */
    void disconnectHardware();
    /** Reads the settings from the instrument into the window. */
    void updateInterface();
    /** F5, or the window back in front after another program's: the settings read
        again, for values changed outside the editor. Only on an idle connection (no
        step running, no box open, not closing); nothing is shown when all goes well,
        and a read that fails closes the connection as any settings read does. */
    void readAgain();
    /** Closes the connection, updates the firmware from the file beside the program,
        searches for the instrument again and reads its settings; the settings from
        before the update are saved first and offered back where the new firmware
        changed them. */
    void runFirmwareUpdate (UpdateStart start = UpdateStart::button, const juce::String& loaderPort = {});
    /** Ctrl+M or the "MIDI Monitor" button: the monitor's window, in front. */
    void showMidiMonitor();
    /** A settings file from outside: the editor's command line, a later launch's (a
        .syx opened from the desktop). Loaded as "Load settings..." loads one (checked
        whole, sent, read back), once no step runs and no box is open: after the
        start-up search and read, or the step or box of the moment. A later file
        replaces one still waiting. */
    void openSettingsFile (const juce::File& file);

    /** The settings files the editor was started with, the last of which is opened
        once initialise has run; set by runApplication. */
    static inline juce::StringArray startupFiles;

    /** True for firmware that the start-up check offers to update: every 0.x.x.x and
        every 1.0.0.x. */
    static bool isFirmwareOutdated (unsigned char a, unsigned char b, unsigned char c, unsigned char d);

    /** Tests put the firmware file elsewhere (FirmwareFileChoice); an empty file goes back to the default. */
    static void setFirmwareFileForTesting (const juce::File& file);
    /** Tests search from another program folder (FirmwareFileChoice); an empty file goes back to the default. */
    static void setProgramFolderForTesting (const juce::File& folder);

    static const char* const firmwareFileName;

    /** The watcher of the connection; null before initialise and after shutdown. */
    ConnectionWatcher* getConnectionWatcher() const noexcept { return mWatcher.get(); }

    /** What ends the program once no step is running; JUCE's quit() unless a test
        put something else here (a quit message left in a test process would end
        every modal loop of the tests after it). */
    std::function<void()> quitHandler;

    /** Called on the message thread each time the settings have been read from
        the instrument and shown: the demo program tells its console that it is ready. */
    static inline std::function<void()> settingsShownHandler;

    /** True while the connection with the instrument is open. */
    bool isConnected() const noexcept { return mConnected; }
    /** The open connection's ports; null while not connected. */
    MidiInputPort* getConnectedInput() override { return mConnected ? mMidiIn.get() : nullptr; }
    MidiOutputPort* getConnectedOutput() override { return mConnected ? mMidiOut.get() : nullptr; }
    /** When the connection last heard the instrument's Active Sensing (Clock's milliseconds). */
    juce::uint32 getLastActiveSense() override { return mLastActiveSense.load (std::memory_order_relaxed); }
    /** An Active Sensing has come on the open connection. */
    bool isActiveSenseHeard() override { return mActiveSenseHeard.load (std::memory_order_relaxed); }
    /** Tests put the last Active Sensing at a time of their own. */
    void setLastActiveSenseForTesting (juce::uint32 time) { mLastActiveSense.store (time); }

    /** The main window; null before initialise and after shutdown. */
    MainAppWindow* getMainWindow() const noexcept { return mMainWindow.get(); }
    /** The MIDI monitor's window; null until it is first asked for. */
    MidiMonitorWindow* getMonitorWindow() const noexcept { return mMonitorWindow.get(); }

private:
    /** Marks a step that runs on the message thread; the last one out carries out a
        quit request that came while it ran. */
    class BusyScope final
    {
    public:
        explicit BusyScope (zelphoranEditorApplication& a);
        ~BusyScope();

    private:
        zelphoranEditorApplication& app;

        JUCE_DECLARE_NON_COPYABLE (BusyScope)
    };

    // What the connection watcher and the panel's settings read and are told.
    bool isFreeToAct() override;
    void instrumentLost() override;
    bool instrumentsAppeared (const std::vector<QuickSearch::Found>& found) override;
    juce::uint32 getConnectionSerial() override { return mConnectionSerial; }
    void closeUnanswered() override;
    void closeAndTellDisconnected() override;
    bool instrumentWaitsInLoader() override { return !mConnected && mLoaderWaits; }

    /** The connection has just been opened on mMidiIn and mMidiOut. */
    void connectionOpened();
    /** After a connection at start-up or by itself: the outdated-firmware offer, or the settings read. */
    void startAfterConnecting();
    /** The "Connection" box; closed by itself when the instrument is back before the user closed it. */
    void tellDisconnected();
    void closeDisconnectedBox();
    /** Offers to finish an update for the instrument waiting in its loader on this
        port (empty: not known); true when it ran. */
    bool offerToFinishUpdate (const juce::String& loaderPort);
    /** The firmware tab's line for the file an update would install. */
    void showFirmwareFile();
    /** The close button during an upload asks first; true to quit. */
    bool mayCloseWindow();
    /** CONNECT: searches again, asking which instrument when there are several, and reads the settings. */
    void reconnect();
    /** A setting's action message: sent while the instrument is there, refused while not connected. */
    void changeSetting (const juce::String& message);

    /** Quits now: called when nothing is running any more. */
    void finishQuit();
    /** Loads the settings file that waits, from the message loop, once nothing runs. */
    void loadWaitingSettingsFileSoon();
    void loadWaitingSettingsFile();

    // The steps running on the message thread (start-up, an action, a box), nested.
    // A quit request waits until the last has returned: JUCE's modal loops stop
    // working once a quit message has been taken.
    int mBusyDepth = 0;
    bool mQuitPosted = false;

    // Counts every opening and closing of the connection, so that a settings read
    // can tell that an action handled during one of its waits changed the connection.
    juce::uint32 mConnectionSerial = 0;

    // The "Connection" box is open (at this busy depth): the instrument's return may
    // act while it is, and closes it.
    bool mDisconnectedBoxOpen = false;
    bool mAskForInstrument = false;   // CONNECT: ask which instrument even if one was chosen before
    // The last search or watch found the instrument in its firmware loader, not connected.
    bool mLoaderWaits = false;
    int mDisconnectedBoxDepth = 0;

    // A settings file from outside, waiting for the step or box of the moment to end.
    juce::File mSettingsFileToOpen;

    // The retry box of a search is open (at this busy depth): an instrument that the
    // watcher finds meanwhile closes it, and the search runs again (mRetryFound).
    bool mRetryBoxOpen = false;
    bool mRetryFound = false;
    int mRetryBoxDepth = 0;

    // The connection and the windows.
    std::unique_ptr<MainAppWindow> mMainWindow;
    /** What passes through the ports from the start, for the MIDI monitor: the last
        few thousand messages, queued by the MIDI threads. */
    MidiTraffic::Queue mTraffic{MidiMonitorLog::defaultMaxLines};
    /** Made the first time it is asked for; hidden, not deleted, when closed. */
    std::unique_ptr<MidiMonitorWindow> mMonitorWindow;
    std::unique_ptr<MidiInputPort> mMidiIn;
    std::unique_ptr<MidiOutputPort> mMidiOut;
    bool mConnected = false;
    std::atomic<juce::uint32> mLastActiveSense{0};
    /** An Active Sensing has come on the open connection. Until one has, its silence
        tells nothing: some MIDI services and interfaces never pass it on (Wine's, for
        one), and their instruments are judged by their ports and their answers. */
    std::atomic<bool> mActiveSenseHeard{false};

    // The settings on the panel, with the values shown and the undo history.
    std::unique_ptr<PanelSettings> mPanel;
    std::unique_ptr<ConnectionWatcher> mWatcher;

    std::unique_ptr<InstanceChannel> mInstanceChannel;
    // Ctrl-C, SIGTERM and SIGHUP taken as the close button.
    std::unique_ptr<QuitSignals> mQuitSignals;
    // The look of the message boxes and progress windows: lives longer than any of them.
    std::unique_ptr<PanelLookAndFeel> mLookAndFeel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (zelphoranEditorApplication)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (zelphoranEditorApplication)
};
