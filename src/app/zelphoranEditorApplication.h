#pragma once

#include "actionListenerProxy.h"
#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

class MainAppWindow;
class InstanceChannel;
class QuitSignals;
class PanelLookAndFeel;

/**
    The program's application object: it finds the instrument and keeps the
    connection with it, reads its settings into the main window, performs the
    interface's action messages and starts firmware updates.

    Everything runs on the message thread except handleIncomingMidiMessage, which
    runs on the MIDI input thread.
*/
class zelphoranEditorApplication final : public juce::JUCEApplication,
                                         public MidiInputPortCallback,
                                         public actionListenerProxy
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
    /** Reads the nine settings from the instrument into the window. */
    void updateInterface();
    /** Closes the connection, updates the firmware from the file beside the program,
        searches for the instrument again and reads its settings; the settings from
        before the update are saved first and offered back where the new firmware
        changed them. */
    void runFirmwareUpdate();

    /** True for firmware that the start-up check offers to update: every 0.x.x.x and
        every 1.0.0.x. */
    static bool isFirmwareOutdated (unsigned char a, unsigned char b, unsigned char c, unsigned char d);

    /** The firmware file: the first found in the folders of FirmwareLocation (the one
        that holds the program first), else the one the user chose last time; a
        non-existent File when there is none. */
    static juce::File getFirmwareFile();
    /** Tells the user no firmware file was found, naming every folder looked in, and
        offers to choose one; the chosen file is remembered for the next update. A
        non-existent File when the user chose none. */
    static juce::File askForFirmwareFile();
    /** Tests put the firmware file elsewhere; an empty file goes back to the default. */
    static void setFirmwareFileForTesting (const juce::File& file);
    /** Tests search from another program folder; an empty file goes back to the default. */
    static void setProgramFolderForTesting (const juce::File& folder);

    static const char* const firmwareFileName;

    /** What ends the program once no step is running; JUCE's quit() unless a test
        put something else here (a quit message left in a test process would end
        every modal loop of the tests after it). */
    std::function<void()> quitHandler;

    std::unique_ptr<MainAppWindow> mMainWindow;
    std::unique_ptr<MidiInputPort> mMidiIn;
    std::unique_ptr<MidiOutputPort> mMidiOut;
    bool mConnected = false;
    std::atomic<juce::uint32> mLastActiveSense { 0 };

private:
    class BusyScope;

    /** The folder that holds the program, where the firmware file is looked for first. */
    static juce::File programFolder();

    /** Quits now: called when nothing is running any more. */
    void finishQuit();

    // The steps running on the message thread (start-up, an action, a box), nested.
    // A quit request waits until the last has returned: JUCE's modal loops stop
    // working once a quit message has been taken.
    int mBusyDepth = 0;
    bool mQuitPosted = false;

    // Counts every opening and closing of the connection, so that a settings read
    // can tell that an action handled during one of its waits changed the connection.
    juce::uint32 mConnectionSerial = 0;

    std::unique_ptr<InstanceChannel> mInstanceChannel;
    // Ctrl-C, SIGTERM and SIGHUP taken as the close button.
    std::unique_ptr<QuitSignals> mQuitSignals;
    // The look of the message boxes and progress windows: lives longer than any of them.
    std::unique_ptr<PanelLookAndFeel> mLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (zelphoranEditorApplication)
};
