// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelphoranEditorApplication.h"

#include "EditorUpdateFront.h"
#include "FirmwareFileChoice.h"
#include "InstanceChannel.h"
#include "InstrumentChoice.h"
#include "QuitSignals.h"
#include "firmware/FirmwareLocation.h"
#include "firmware/HWUpdater.h"
#include "firmware/SettingsBackup.h"
#include "midi/MidiService.h"
#include "platform/Clock.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/HWMessages.h"
#include "protocol/PortsInUse.h"
#include "protocol/WireFormat.h"
#include "ui/MainAppWindow.h"
#include "ui/MidiMonitorWindow.h"
#include "ui/ModalLoop.h"
#include "ui/NativeDesktopServices.h"
#include "ui/PanelLookAndFeel.h"

#include <utility>

namespace
{
const char* const applicationName = "Zelphoran Connection";
} // namespace

const char* const zelphoranEditorApplication::firmwareFileName = FirmwareLocation::fileName;

zelphoranEditorApplication::zelphoranEditorApplication()
{
    NativeDesktopServices::installAsDefault();
    mLookAndFeel = std::make_unique<PanelLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (mLookAndFeel.get());

    mTraffic.watch (true);
    mMainWindow = std::make_unique<MainAppWindow>();
    mMainWindow->registerListener (this);
    mMainWindow->mayClose = [this] { return mayCloseWindow(); };
    // Nothing read yet: the panel's values are no instrument's.
    mMainWindow->setHoldsInstrumentValues (false);
    mMainWindow->keepSizeBetweenRuns();
    mPanel = std::make_unique<PanelSettings> (static_cast<PanelSettings::Connection&> (*this), *mMainWindow);

    // Here rather than in initialise: a signal during the start-up must already be ours.
    if (QuitSignals::enabled)
        mQuitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
}

zelphoranEditorApplication::~zelphoranEditorApplication()
{
    // shutdown() has closed the connection; make sure of it when it was never called.
    mWatcher.reset();
    disconnectHardware();
    mQuitSignals.reset();
    mPanel.reset();
    mMonitorWindow.reset();
    mMainWindow.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void zelphoranEditorApplication::initialise (const juce::String&)
{
    const BusyScope busy (*this);

    if (InstanceChannel::enabled)
        mInstanceChannel = std::make_unique<InstanceChannel> ([this] (const juce::String& commandLine)
                                                              { anotherInstanceStarted (commandLine); });

    // Watches from the start: an instrument plugged in while the start-up search's
    // boxes are open is found as soon as they are answered.
    mWatcher = std::make_unique<ConnectionWatcher> (static_cast<ConnectionWatcher::Owner&> (*this));

    showFirmwareFile();
    // Once the start-up search and read are over (the busy scope's end).
    if (! startupFiles.isEmpty())
        mSettingsFileToOpen = juce::File (startupFiles[startupFiles.size() - 1]);

    connectHardware();
    if (! mConnected)
        return;

    startAfterConnecting();
}

void zelphoranEditorApplication::startAfterConnecting()
{
    unsigned char a, b, c, d;
    HWDetector::getSoftwareRev (a, b, c, d);

    if (! isFirmwareOutdated (a, b, c, d))
    {
        updateInterface();
        return;
    }

    if (DesktopServices::current().showOkCancelBox (MessageIcon::warning, "Firmware version",
                                                    "The firmware version is outdated. Would you like to update "
                                                    "the firmware to the latest version?"))
        runFirmwareUpdate (UpdateStart::startupOffer);
}

void zelphoranEditorApplication::shutdown()
{
    mWatcher.reset();
    mInstanceChannel.reset();
    disconnectHardware();
    mMonitorWindow.reset();
}

const juce::String zelphoranEditorApplication::getApplicationName() { return applicationName; }
const juce::String zelphoranEditorApplication::getApplicationVersion() { return applicationName; }
// The rule is kept per user by runApplication (InstanceLock), not by JUCE's lock, which
// is one for the whole machine.
bool zelphoranEditorApplication::moreThanOneInstanceAllowed() { return true; }

void zelphoranEditorApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (QuitRequest::isPending())
        return;

    if (mMainWindow != nullptr)
        mMainWindow->toFront (true);

    // A launch with files (a .syx opened from the desktop) hands them over, one a line,
    // each a full path: the last one is loaded here, and that launch was no mistake.
    auto files = juce::StringArray::fromLines (commandLine);
    files.removeEmptyStrings();
    if (! files.isEmpty())
    {
        openSettingsFile (juce::File::getCurrentWorkingDirectory().getChildFile (files[files.size() - 1]));
        return;
    }

    const BusyScope busy (*this);
    DesktopServices::current().showMessageBox (MessageIcon::info, "Multiple instance",
                                               "Only one Zelphoran Connection can be opened at the same time !");
}

void zelphoranEditorApplication::systemRequestedQuit()
{
    QuitRequest::setPending (true);

    if (mBusyDepth == 0)
    {
        finishQuit();
        return;
    }

    // Something is running: its progress window or box is closed as if cancelled,
    // each step ends at its next safe point, and the last one out quits.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

zelphoranEditorApplication::BusyScope::BusyScope (zelphoranEditorApplication& a) : app (a)
{
    ++app.mBusyDepth;
}

zelphoranEditorApplication::BusyScope::~BusyScope()
{
    if (--app.mBusyDepth != 0)
        return;
    if (QuitRequest::isPending())
        app.finishQuit();
    else
        app.loadWaitingSettingsFileSoon();
    // What the watcher could not act on while the step ran waits for it now.
    if (app.mWatcher != nullptr && ! QuitRequest::isPending())
        app.mWatcher->lookSoon();
}

void zelphoranEditorApplication::finishQuit()
{
    if (std::exchange (mQuitPosted, true))
        return;

    if (quitHandler)
        quitHandler();
    else
        quit();
}

//==============================================================================
void zelphoranEditorApplication::connectHardware()
{
    disconnectHardware();
    HWDetector::setLookedAfterFamily (WireFormat::family1, WireFormat::family2);
    HWDetector::setLookedAfterMember (WireFormat::member1, WireFormat::firmwareMember2);

    while (! mConnected && ! QuitRequest::isPending())
    {
        if (HWDetector::findHardware (this, &mMidiIn, &mMidiOut))
        {
            InstrumentChoice::preferChosenInstrument (this, mMidiIn, mMidiOut, mAskForInstrument);
            connectionOpened();
            return;
        }

        if (QuitRequest::isPending())
            return;

        // The search passed by a Zelphoran in its firmware loader: an update was cut
        // short, and only finishing it brings the instrument back.
        mLoaderWaits = HWDetector::mLoaderAnswered;
        if (HWDetector::mLoaderAnswered)
        {
            offerToFinishUpdate (HWDetector::mLoaderPort);
            return;
        }

        mMainWindow->setWaitingInLoader (false);

        // Without a MIDI system no instrument can ever answer: the box says what is missing
        // instead of the checklist about the cable and the power.
        const auto missingSystem = MidiService::current().getMissingSystem();
        const juce::String why = missingSystem.isNotEmpty()
            ? "This computer has no MIDI system: " + missingSystem + ".\n"
            : juce::String ("The software was not able to find a Zelphoran connected to the computer.\n"
                            "Please make sure:\n"
                            "1. The USB connection is correctly set between Zelphoran and your computer.\n"
                            "2. Zelphoran is switched on.\n"
                            "3. Zelphoran has been correctly rebooted after a firmware update.\n");

        // A port that another program holds: nothing there could answer, and the person
        // can free it.
        const auto inUse = PortsInUse::clause (HWDetector::mPortsInUse);
        const juce::String held = inUse.isEmpty() ? juce::String()
                                                  : "\n" + inUse.substring (0, 1).toUpperCase() + inUse.substring (1) + ".\n";

        // While the box is open the watcher may find the instrument (plugged in, its port
        // let go): it closes the box, and the search runs again as if OK was pressed.
        mRetryBoxOpen = true;
        mRetryBoxDepth = mBusyDepth;
        // Its first look while the box is open: a port held at the search is tried from then on.
        if (mWatcher != nullptr)
            mWatcher->lookSoon();
        const bool retry = DesktopServices::current().showOkCancelBox (MessageIcon::warning, "No instrument found",
                                                                       why + held + "\nDo you want to retry ?");
        mRetryBoxOpen = false;
        const bool foundMeanwhile = std::exchange (mRetryFound, false);
        if (! retry && ! foundMeanwhile)
        {
            // Asked for anew: a quit request during the retry box shows nothing more.
            DesktopServices::current().showMessageBox (MessageIcon::warning, "No instrument found",
                                    "Editing is disabled until a valid connection is made.");
            return;
        }

        ModalLoop::runFor (100);
    }
}

void zelphoranEditorApplication::connectionOpened()
{
    // The instrument has just answered: a setting changed before its first Active
    // Sensing on the new ports must not count it as gone.
    mLastActiveSense.store (Clock::getMillisecondCounter(), std::memory_order_relaxed);
    mConnected = true;
    mLoaderWaits = false;
    ++mConnectionSerial;
    mMainWindow->setConnectedState (true);

    unsigned char a, b, c, d;
    HWDetector::getSoftwareRev (a, b, c, d);
    mMainWindow->SetFirmwareVersion (a, b, c, d);
    // With several Zelphorans, which one the panel edits.
    mMainWindow->showEditedPort (InstrumentChoice::answeredAtLastChoice() > 1 && mMidiOut != nullptr
                                     ? mMidiOut->getName()
                                     : juce::String());

    // Changes made on another instrument, or before it went, are not to be taken back here.
    mPanel->getUndoManager().clearUndoHistory();
}

void zelphoranEditorApplication::disconnectHardware()
{
    if (! mConnected)
        return;

    mMainWindow->setConnectedState (false);
    mMainWindow->setHoldsInstrumentValues (false);
    mMainWindow->showEditedPort ({});
    mConnected = false;
    ++mConnectionSerial;
    mActiveSenseHeard.store (false, std::memory_order_relaxed);

    if (mMidiIn != nullptr)
    {
        mMidiIn->stop();
        mMidiIn.reset();
    }
    mMidiOut.reset();
}

void zelphoranEditorApplication::handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message)
{
    if (message.isActiveSense())
    {
        mLastActiveSense.store (Clock::getMillisecondCounter(), std::memory_order_relaxed);
        mActiveSenseHeard.store (true, std::memory_order_relaxed);
        return;
    }

    HWMessages::midiReceived (message);
}

//==============================================================================
void zelphoranEditorApplication::updateInterface()
{
    if (mPanel->readIntoPanel() && settingsShownHandler)
        settingsShownHandler();
}

//==============================================================================
bool zelphoranEditorApplication::isFreeToAct()
{
    if (QuitRequest::isPending())
        return false;
    // Nothing runs, or only the "Connection" box or the retry box: the instrument's
    // return closes them.
    return mBusyDepth == 0 || (mDisconnectedBoxOpen && mBusyDepth == mDisconnectedBoxDepth)
           || (mRetryBoxOpen && mBusyDepth == mRetryBoxDepth);
}

void zelphoranEditorApplication::instrumentLost()
{
    const BusyScope busy (*this);
    closeAndTellDisconnected();
}

void zelphoranEditorApplication::closeAndTellDisconnected()
{
    disconnectHardware();
    tellDisconnected();
}

void zelphoranEditorApplication::closeUnanswered()
{
    if (! mConnected)
        return;

    disconnectHardware();
    DesktopServices::current().showMessageBox (MessageIcon::warning, "Update error",
                                               "Unable to communicate with Zelphoran. Closing connection !");
}

void zelphoranEditorApplication::tellDisconnected()
{
    mDisconnectedBoxOpen = true;
    mDisconnectedBoxDepth = mBusyDepth;
    DesktopServices::current().showMessageBox (MessageIcon::warning, "Connection", "Zelphoran has been disconnected !");
    mDisconnectedBoxOpen = false;
}

void zelphoranEditorApplication::closeDisconnectedBox()
{
    if (! std::exchange (mDisconnectedBoxOpen, false))
        return;
    DesktopServices::current().closeOpenBoxes();
}

bool zelphoranEditorApplication::instrumentsAppeared (const std::vector<QuickSearch::Found>& found)
{
    if (mRetryBoxOpen)
    {
        // The retry box's own search takes it from here, as if OK was pressed.
        mRetryFound = true;
        mRetryBoxOpen = false;
        DesktopServices::current().closeOpenBoxes();
        return true;
    }

    const BusyScope busy (*this);

    std::vector<const QuickSearch::Found*> running, loaders;
    for (auto& f : found)
        (f.inLoader ? loaders : running).push_back (&f);

    if (running.empty())
    {
        // The news of the loss is over: what stands now is the loader's offer.
        closeDisconnectedBox();
        offerToFinishUpdate (loaders.front()->outputName);
        return true;
    }

    auto* chosen = InstrumentChoice::chooseInstrument (running, false);
    if (chosen == nullptr)
        return true;

    HWDetector::keepFirmwareVersion (chosen->version);
    if (! QuickSearch::open (*chosen, this, &mMidiIn, &mMidiOut))
        return false;

    connectionOpened();
    startAfterConnecting();
    closeDisconnectedBox();
    return true;
}

//==============================================================================
bool zelphoranEditorApplication::offerToFinishUpdate (const juce::String& loaderPort)
{
    // Not connected, and not lost either: the lamp says where the instrument is.
    mMainWindow->setWaitingInLoader (true);
    mLoaderWaits = true;

    if (! DesktopServices::current().showOkCancelBox (MessageIcon::warning, "Firmware update",
                                                      "The Zelphoran waits in its firmware loader: its last update "
                                                      "did not end. Would you like to finish the update now?"))
        return false;

    runFirmwareUpdate (UpdateStart::loaderOffer, loaderPort);
    return true;
}

void zelphoranEditorApplication::showFirmwareFile()
{
    mMainWindow->setFileFirmware (FirmwareFileChoice::describeFirmwareFile());
}

bool zelphoranEditorApplication::mayCloseWindow()
{
    // A logout, a signal or Ctrl-C ends at once; the person at the window is asked, once,
    // from the restart message on (the instrument restarting, found in its loader, or
    // taking the firmware): stopped then, it is left waiting in its loader.
    if (! (HWUpdater::isPastTheRestart() || HWUpdater::mUpdater.IsUpdating()) || QuitRequest::isPending())
        return true;

    return DesktopServices::current().askWithButtons (
        MessageIcon::warning, "Quit anyway?",
        "The firmware update is not finished. If you quit now, the Zelphoran waits in its firmware loader, and the next "
        "start of Zelphoran Connection offers to finish the update.",
        "Quit", "Go on");
}

bool zelphoranEditorApplication::isFirmwareOutdated (unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    // Every version before 1.0.1.0 asks for the update.
    return FirmwareVersion (a, b, c, d) < FirmwareVersion (1, 0, 1, 0);
}

void zelphoranEditorApplication::setFirmwareFileForTesting (const juce::File& file)
{
    FirmwareFileChoice::setFirmwareFileForTesting (file);
}

void zelphoranEditorApplication::setProgramFolderForTesting (const juce::File& folder)
{
    FirmwareFileChoice::setProgramFolderForTesting (folder);
}

void zelphoranEditorApplication::runFirmwareUpdate (UpdateStart start, const juce::String& loaderPort)
{
    // The settings survive the update: read from the instrument and saved first, and
    // offered back once it runs its new firmware, which may have reset them.
    EditorUpdateFront front (start, loaderPort, [this] { return getConnectedOutput(); }, [this] { disconnectHardware(); },
                             [this] { connectHardware(); });
    SettingsKeepingUpdate::run (front, mConnected, SettingsBackup::defaultFolder());
    showFirmwareFile();

    if (! mConnected)
        return;

    // The panel shows what the instrument holds, not what it showed before the update.
    updateInterface();
}

void zelphoranEditorApplication::openSettingsFile (const juce::File& file)
{
    mSettingsFileToOpen = file;
    loadWaitingSettingsFileSoon();
}

void zelphoranEditorApplication::loadWaitingSettingsFileSoon()
{
    // From the message loop itself, not from inside the wait of the step that ends.
    if (mSettingsFileToOpen != juce::File() && mBusyDepth == 0 && ! QuitRequest::isPending())
        juce::MessageManager::callAsync ([safe = juce::WeakReference<zelphoranEditorApplication> (this)]
                                         {
                                             if (safe != nullptr)
                                                 safe->loadWaitingSettingsFile();
                                         });
}

void zelphoranEditorApplication::loadWaitingSettingsFile()
{
    // A step began meanwhile: its end asks again.
    if (mSettingsFileToOpen == juce::File() || mBusyDepth > 0 || QuitRequest::isPending())
        return;

    // A box or chooser of another window (the MIDI monitor's) is open: after it.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        juce::Timer::callAfterDelay (250, [safe = juce::WeakReference<zelphoranEditorApplication> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->loadWaitingSettingsFile();
                                     });
        return;
    }

    const auto file = std::exchange (mSettingsFileToOpen, juce::File());
    const BusyScope busy (*this);
    mPanel->loadFromDesktop (file);
}

void zelphoranEditorApplication::showMidiMonitor()
{
    if (mMonitorWindow == nullptr)
    {
        mMonitorWindow = std::make_unique<MidiMonitorWindow> (mTraffic);
        // Left for another program from the monitor is away as much as from the main window.
        mMonitorWindow->onActivationChanged = [this] (bool active)
        { mMainWindow->activationChanged (active); };
        mMainWindow->showTooltipsOf (*mMonitorWindow);
    }
    mMonitorWindow->open (mMainWindow.get());
}
