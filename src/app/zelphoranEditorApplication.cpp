// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelphoranEditorApplication.h"

#include "InstanceChannel.h"
#include "QuitSignals.h"
#include "SettingsFileChooser.h"
#include "firmware/FirmwareLocation.h"
#include "firmware/HWUpdater.h"
#include "firmware/SettingsBackup.h"
#include "firmware/SettingsKeepingUpdate.h"
#include "midi/MidiService.h"
#include "platform/Clock.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/HWMessages.h"
#include "protocol/PortsInUse.h"
#include "protocol/WireFormat.h"
#include "protocol/SettingTable.h"
#include "protocol/SettingsFile.h"
#include "ui/MainAppWindow.h"
#include "ui/NativeDesktopServices.h"
#include "ui/PanelLookAndFeel.h"

#include <utility>

namespace
{
const char* const applicationName = "Zelphoran Connection";
juce::File firmwareFileForTesting;
juce::File programFolderForTesting;

/** The update that keeps the settings behind the editor's windows: no question before
    it (the update's own box shows the versions), the backup taken where it can be,
    and the settings that the new firmware changed offered back in a box. */
class EditorUpdateFront final : public SettingsKeepingUpdate::Front
{
public:
    explicit EditorUpdateFront (zelphoranEditorApplication& a) : app (a) {}

    MidiOutputPort* output() override { return app.mConnected ? app.mMidiOut.get() : nullptr; }
    bool confirm() override { return true; }
    void notAnswered (const SettingInfo&) override {}
    void saved (const juce::File& file) override { backup = file; }

    // The update is what was asked for: it goes on without the backup.
    bool goOnWithoutSettings (bool, const juce::String&) override { return true; }

    bool update() override
    {
        app.disconnectHardware();
        auto file = zelphoranEditorApplication::getFirmwareFile();
        if (file == juce::File())
            file = zelphoranEditorApplication::askForFirmwareFile();
        const bool updated = file != juce::File() && HWUpdater::Update (&file);
        app.connectHardware();
        return updated;
    }

    // connectHardware has searched until the instrument was found or the user gave up.
    bool waitForFirmware() override { return app.mConnected; }

    bool putBack (const std::vector<SettingsKeepingUpdate::Change>& changes) override
    {
        if (changes.empty())
            return false;

        juce::StringArray lines;
        for (auto& c : changes)
            lines.add (juce::String (c.setting->label) + ": " + c.setting->wordFor (c.before) + " -> "
                       + c.setting->wordFor (c.now));

        const auto text = "The new firmware changed " + juce::String (lines.size()) + (lines.size() == 1 ? " setting" : " settings")
                          + ":\n" + lines.joinIntoString ("\n") + "\n\nPut back the settings from before the update?"
                          + (backup != juce::File() ? "\n(They were saved in " + backup.getFullPathName() + ".)" : juce::String());
        return DesktopServices::current().showOkCancelBox (MessageIcon::info, "Settings after the update", text);
    }

    bool checksPutBack() const override { return false; }
    void notTaken (const std::vector<SettingsKeepingUpdate::Change>&) override {}

private:
    zelphoranEditorApplication& app;
    juce::File backup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorUpdateFront)
};
} // namespace

const char* const zelphoranEditorApplication::firmwareFileName = FirmwareLocation::fileName;

/** Marks a step that runs on the message thread; the last one out carries out a
    quit request that came while it ran. */
class zelphoranEditorApplication::BusyScope final
{
public:
    explicit BusyScope (zelphoranEditorApplication& a) : app (a) { ++app.mBusyDepth; }

    ~BusyScope()
    {
        if (--app.mBusyDepth == 0 && QuitRequest::isPending())
            app.finishQuit();
    }

private:
    zelphoranEditorApplication& app;

    JUCE_DECLARE_NON_COPYABLE (BusyScope)
};

zelphoranEditorApplication::zelphoranEditorApplication()
{
    mShownValues.fill (-1);
    NativeDesktopServices::installAsDefault();
    mLookAndFeel = std::make_unique<PanelLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (mLookAndFeel.get());

    mMainWindow = std::make_unique<MainAppWindow>();
    mMainWindow->registerListener (this);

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
        runFirmwareUpdate();
}

void zelphoranEditorApplication::shutdown()
{
    mWatcher.reset();
    mInstanceChannel.reset();
    disconnectHardware();
}

const juce::String zelphoranEditorApplication::getApplicationName() { return applicationName; }
const juce::String zelphoranEditorApplication::getApplicationVersion() { return applicationName; }
// The rule is kept per user by runApplication (InstanceLock), not by JUCE's lock, which
// is one for the whole machine.
bool zelphoranEditorApplication::moreThanOneInstanceAllowed() { return true; }

void zelphoranEditorApplication::anotherInstanceStarted (const juce::String&)
{
    if (QuitRequest::isPending())
        return;

    if (mMainWindow != nullptr)
        mMainWindow->toFront (true);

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
            preferChosenInstrument();
            connectionOpened();
            return;
        }

        if (QuitRequest::isPending())
            return;

        // The search passed by a Zelphoran in its firmware loader: an update was cut
        // short, and only finishing it brings the instrument back.
        if (HWDetector::mLoaderAnswered)
        {
            offerToFinishUpdate();
            return;
        }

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

        if (! DesktopServices::current().showOkCancelBox (MessageIcon::warning, "No instrument found",
                                                          why + held + "\nDo you want to retry ?"))
        {
            // Asked for anew: a quit request during the retry box shows nothing more.
            DesktopServices::current().showMessageBox (MessageIcon::warning, "No instrument found",
                                    "Editing is disabled until a valid connection is made.");
            return;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
}

void zelphoranEditorApplication::connectionOpened()
{
    // The instrument has just answered: a setting changed before its first Active
    // Sensing on the new ports must not count it as gone.
    mLastActiveSense.store (Clock::getMillisecondCounter(), std::memory_order_relaxed);
    mConnected = true;
    ++mConnectionSerial;
    mMainWindow->setConnectedState (true);

    unsigned char a, b, c, d;
    HWDetector::getSoftwareRev (a, b, c, d);
    mMainWindow->SetFirmwareVersion (a, b, c, d);

    // Changes made on another instrument, or before it went, are not to be taken back here.
    mUndoManager.clearUndoHistory();
}

void zelphoranEditorApplication::disconnectHardware()
{
    if (! mConnected)
        return;

    mMainWindow->setConnectedState (false);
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
    if (! mConnected)
        return;

    using Getter = bool (*) (MidiOutputPort*, unsigned char*);
    using Pusher = void (*) (MainAppWindow&, int);

    const struct
    {
        Getter get;
        Pusher push;
    } steps[] = {
        { &HWMessages::getChannelIn,          [] (MainAppWindow& w, int v) { w.setChannelIn (v); } },
        { &HWMessages::getChannelOut,         [] (MainAppWindow& w, int v) { w.setChannelOut (v); } },
        { &HWMessages::getAudioGateThreshold, [] (MainAppWindow& w, int v) { w.setAudioGateThreshold (v); } },
        { &HWMessages::getLFORetrig,          [] (MainAppWindow& w, int v) { w.setLFORetrig (v == 1); } },
        { &HWMessages::getArpHold,            [] (MainAppWindow& w, int v) { w.setArpHold (v == 1); } },
        { &HWMessages::getKeyboardMode,       [] (MainAppWindow& w, int v) { w.setKeyboardMode (v); } },
        { &HWMessages::getLegatoState,        [] (MainAppWindow& w, int v) { w.setLegatoState (v); } },
        { &HWMessages::getVelocityCurbNum,    [] (MainAppWindow& w, int v) { w.setVelocityCurbNum (v); } },
        { &HWMessages::getAftertouchCurbNum,  [] (MainAppWindow& w, int v) { w.setAftertouchCurbNum (v); } },
    };

    const auto serial = mConnectionSerial;

    // The panel shows the instrument's values afresh: the changes before are history.
    mUndoManager.clearUndoHistory();

    for (auto& step : steps)
    {
        // The program is closing: the connection is closed by shutdown.
        if (QuitRequest::isPending())
            return;

        unsigned char value = 0;
        const bool answered = step.get (mMidiOut.get(), &value);

        // An action handled during the wait (CONNECT, a firmware update) closed or
        // replaced the connection: whoever did that has read or will read the settings.
        if (mConnectionSerial != serial)
            return;

        if (! answered)
        {
            disconnectHardware();
            DesktopServices::current().showMessageBox (MessageIcon::warning, "Update error",
                                                       "Unable to communicate with Zelphoran. Closing connection !");
            return;
        }

        step.push (*mMainWindow, (int) value);
        mShownValues[(size_t) (&step - steps)] = value;
    }

    if (settingsShownHandler)
        settingsShownHandler();
}

//==============================================================================
void zelphoranEditorApplication::actionListenerCallback (const juce::String& message)
{
    // No search, update, chooser or undo step starts once the program is closing, nor
    // while another search, settings read or update runs (a double click, a click
    // queued on a slow machine): two of them would share the detector's results and
    // the ports. A setting clicked just before the close is still sent: the panel
    // shows it, so the instrument must have it before the ports close.
    const bool exclusive = message.startsWith ("COMI ") || message.startsWith ("FIRM ") || message.startsWith ("SAVE ")
                           || message.startsWith ("LOAD ") || message.startsWith ("UNDO ") || message.startsWith ("REDO ");
    if (exclusive && (QuitRequest::isPending() || mBusyDepth > 0))
        return;

    const BusyScope busy (*this);

    if (message.startsWith ("COMI "))
    {
        // CONNECT asks again which instrument, when there are several.
        mAskForInstrument = true;
        connectHardware();
        mAskForInstrument = false;
        updateInterface();
        return;
    }

    if (message.startsWith ("FIRM "))
    {
        runFirmwareUpdate();
        return;
    }

    if (message.startsWith ("SAVE "))   { saveSettings(); return; }
    if (message.startsWith ("LOAD "))   { loadSettings(); return; }
    if (message.startsWith ("UNDO "))   { undoOrRedo (false); return; }
    if (message.startsWith ("REDO "))   { undoOrRedo (true); return; }

    auto* setting = SettingTable::byActionMessage (message);

    if (! mConnected)
    {
        if (setting != nullptr)
            refuseWhileNotConnected (setting);
        return;
    }

    // Read the stamp before the clock: a stamp written in between must not look
    // four billion milliseconds old.
    const juce::uint32 lastActiveSense = mLastActiveSense.load (std::memory_order_relaxed);
    const juce::uint32 elapsed = Clock::getMillisecondCounter() - lastActiveSense;

    // A setting that the MIDI layer could not send (the instrument's port is gone) is
    // a vanished instrument as much as a silent one. Silence counts once the connection
    // has heard an Active Sensing: a MIDI service that filters them leaves it at that.
    bool gone = mActiveSenseHeard.load (std::memory_order_relaxed) && elapsed > WireFormat::editorSilenceMs;
    if (! gone)
    {
        if (setting == nullptr)
            return;
        const auto value = (unsigned char) (message.substring (5).getIntValue() & 0xff);
        const auto index = (size_t) (setting - SettingTable::all().data());
        const int before = mShownValues[index];
        // A value never read (the settings were not read yet) cannot be taken back.
        if (before < 0 || before == value)
            gone = ! applySetting (*setting, value);
        else
            gone = ! performChange ({ { setting, (unsigned char) before, value } });
    }

    if (gone)
    {
        disconnectHardware();
        tellDisconnected();
    }
}

//==============================================================================
bool zelphoranEditorApplication::isFreeToAct()
{
    if (QuitRequest::isPending())
        return false;
    // Nothing runs, or only the "Connection" box: the instrument's return closes it.
    return mBusyDepth == 0 || (mDisconnectedBoxOpen && mBusyDepth == mDisconnectedBoxDepth);
}

void zelphoranEditorApplication::instrumentLost()
{
    const BusyScope busy (*this);
    disconnectHardware();
    tellDisconnected();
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
    const BusyScope busy (*this);

    std::vector<const QuickSearch::Found*> running, loaders;
    for (auto& f : found)
        (f.inLoader ? loaders : running).push_back (&f);

    if (running.empty())
    {
        // The news of the loss is over: what stands now is the loader's offer.
        closeDisconnectedBox();
        offerToFinishUpdate();
        return true;
    }

    auto* chosen = chooseInstrument (running, false);
    if (chosen == nullptr)
        return true;

    HWDetector::mSoftRev1 = chosen->version[0];
    HWDetector::mSoftRev2 = chosen->version[1];
    HWDetector::mSoftRev3 = chosen->version[2];
    HWDetector::mSoftRev4 = chosen->version[3];
    if (! QuickSearch::open (*chosen, this, &mMidiIn, &mMidiOut))
        return false;

    connectionOpened();
    startAfterConnecting();
    closeDisconnectedBox();
    return true;
}

bool zelphoranEditorApplication::offerToFinishUpdate()
{
    if (! DesktopServices::current().showOkCancelBox (MessageIcon::warning, "Firmware update",
                                                      "The Zelphoran waits in its firmware loader: its last update "
                                                      "did not end. Would you like to finish the update now?"))
        return false;

    runFirmwareUpdate();
    return true;
}

void zelphoranEditorApplication::refuseWhileNotConnected (const SettingInfo* setting)
{
    // The panel goes back to what the instrument holds: the click was not sent.
    if (setting != nullptr)
    {
        const auto index = (size_t) (setting - SettingTable::all().data());
        if (mShownValues[index] >= 0)
            showSetting (*setting, (unsigned char) mShownValues[index]);
    }

    DesktopServices::current().showMessageBox (MessageIcon::info, "Not connected",
                                               "Editing waits for the Zelphoran: the change was not sent. "
                                               "Plug it in and switch it on, and its settings are shown again.");
}

//==============================================================================
bool zelphoranEditorApplication::applySetting (const SettingInfo& setting, unsigned char value)
{
    if (! mConnected || ! setting.set (mMidiOut.get(), value))
        return false;
    showSetting (setting, value);
    return true;
}

void zelphoranEditorApplication::showSetting (const SettingInfo& setting, unsigned char value)
{
    const auto index = (size_t) (&setting - SettingTable::all().data());
    mShownValues[index] = value;

    auto& w = *mMainWindow;
    switch (setting.setCommand)
    {
        case SettingCommand::channelIn:          w.setChannelIn (value); break;
        case SettingCommand::channelOut:         w.setChannelOut (value); break;
        case SettingCommand::audioGateThreshold: w.setAudioGateThreshold (value); break;
        case SettingCommand::lfoRetrig:          w.setLFORetrig (value == 1); break;
        case SettingCommand::arpHold:            w.setArpHold (value == 1); break;
        case SettingCommand::keyboardMode:       w.setKeyboardMode (value); break;
        case SettingCommand::legato:             w.setLegatoState (value); break;
        case SettingCommand::velocityCurve:      w.setVelocityCurbNum (value); break;
        case SettingCommand::aftertouchCurve:    w.setAftertouchCurbNum (value); break;
        default: break;
    }
}

bool zelphoranEditorApplication::performChange (std::vector<SettingChange::Value> values)
{
    mUndoManager.beginNewTransaction();
    return mUndoManager.perform (new SettingChange (std::move (values), [this] (const SettingInfo& s, unsigned char v)
                                                    { return applySetting (s, v); }));
}

void zelphoranEditorApplication::undoOrRedo (bool redo)
{
    if (! mConnected)
    {
        refuseWhileNotConnected (nullptr);
        return;
    }

    if (redo ? ! mUndoManager.canRedo() : ! mUndoManager.canUndo())
        return;

    if (! (redo ? mUndoManager.redo() : mUndoManager.undo()) && mConnected)
    {
        // A value that could not be sent: the instrument has gone.
        disconnectHardware();
        tellDisconnected();
    }
}

//==============================================================================
bool zelphoranEditorApplication::isFirmwareOutdated (unsigned char a, unsigned char b, unsigned char c, unsigned char)
{
    return a == 0 || (a == 1 && b == 0 && c == 0);
}

juce::File zelphoranEditorApplication::getFirmwareFile()
{
    if (firmwareFileForTesting != juce::File())
        return firmwareFileForTesting;

    const auto found = FirmwareLocation::find (FirmwareLocation::searchFolders (programFolder()));
    return found != juce::File() ? found : FirmwareLocation::rememberedFile();
}

juce::File zelphoranEditorApplication::askForFirmwareFile()
{
    auto& desktop = DesktopServices::current();
    if (! desktop.showOkCancelBox (MessageIcon::warning, "Firmware file missing",
                                   FirmwareLocation::notFoundMessage (FirmwareLocation::searchFolders (programFolder()))
                                       + " Place it in one of them and try again, or choose the file now."))
        return {};

    const auto chosen = desktop.chooseFileToOpen ("Choose the firmware file",
                                                  juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                  "*.zfw");
    if (! chosen.existsAsFile())
        return {};

    FirmwareLocation::remember (chosen);
    return chosen;
}

juce::File zelphoranEditorApplication::programFolder()
{
    if (programFolderForTesting != juce::File())
        return programFolderForTesting;
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile).getParentDirectory();
}

void zelphoranEditorApplication::setFirmwareFileForTesting (const juce::File& file)
{
    firmwareFileForTesting = file;
}

void zelphoranEditorApplication::setProgramFolderForTesting (const juce::File& folder)
{
    programFolderForTesting = folder;
}

void zelphoranEditorApplication::runFirmwareUpdate()
{
    // The settings survive the update: read from the instrument and saved first, and
    // offered back once it runs its new firmware, which may have reset them.
    EditorUpdateFront front (*this);
    SettingsKeepingUpdate::run (front, mConnected, SettingsBackup::defaultFolder());

    if (! mConnected)
        return;

    // The panel shows what the instrument holds, not what it showed before the update.
    updateInterface();
}

//==============================================================================
bool zelphoranEditorApplication::readSettings (std::vector<unsigned char>& values)
{
    std::vector<const SettingInfo*> settings;
    for (auto& s : SettingTable::all())
        settings.push_back (&s);

    const SettingInfo* notAnswered = nullptr;
    return SettingsKeepingUpdate::read ([this] { return mConnected ? mMidiOut.get() : nullptr; }, settings, values,
                                        notAnswered);
}

void zelphoranEditorApplication::saveSettings()
{
    if (! mConnected)
    {
        refuseWhileNotConnected (nullptr);
        return;
    }

    const auto file = SettingsFileChooser::chooseToSave();
    if (file == juce::File())
        return;

    std::vector<unsigned char> values;
    if (! readSettings (values))
    {
        if (mConnected)
        {
            disconnectHardware();
            DesktopServices::current().showMessageBox (MessageIcon::warning, "Update error",
                                                       "Unable to communicate with Zelphoran. Closing connection !");
        }
        return;
    }

    const auto data = SettingsFile::make (values);
    if (! file.replaceWithData (data.getData(), data.getSize()))
        DesktopServices::current().showMessageBox (MessageIcon::warning, "Settings file",
                                                   "The settings could not be written to " + file.getFullPathName() + ".");
}

void zelphoranEditorApplication::loadSettings()
{
    if (! mConnected)
    {
        refuseWhileNotConnected (nullptr);
        return;
    }

    const auto file = SettingsFileChooser::chooseToOpen();
    if (file != juce::File())
        loadSettingsFrom (file);
}

void zelphoranEditorApplication::loadSettingsFrom (const juce::File& file)
{
    auto& desktop = DesktopServices::current();

    // Every frame is checked before anything is sent.
    juce::MemoryBlock data;
    std::vector<SettingsFile::Frame> frames;
    juce::String problem;
    if (! file.loadFileAsData (data) || ! SettingsFile::parse (data, frames, problem))
    {
        desktop.showMessageBox (MessageIcon::warning, "Settings file",
                                file.getFileName() + " is not a settings file of the Zelphoran: nothing was sent.");
        return;
    }

    if (! mConnected)
    {
        refuseWhileNotConnected (nullptr);
        return;
    }

    // One step of the history: the last frame of a setting is the one the instrument keeps.
    std::vector<SettingChange::Value> changes;
    const auto& all = SettingTable::all();
    for (size_t i = 0; i < all.size(); ++i)
    {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        {
            if (it->setting == &all[i])
            {
                const int before = mShownValues[i];
                changes.push_back ({ &all[i], (unsigned char) (before >= 0 ? before : it->value), it->value });
                break;
            }
        }
    }

    if (! performChange (changes))
    {
        disconnectHardware();
        tellDisconnected();
        return;
    }

    // What the instrument holds now, shown, and compared with the file.
    std::vector<unsigned char> now;
    if (! readSettings (now))
    {
        if (mConnected)
        {
            disconnectHardware();
            desktop.showMessageBox (MessageIcon::warning, "Update error",
                                    "Unable to communicate with Zelphoran. Closing connection !");
        }
        return;
    }

    juce::StringArray differences;
    for (size_t i = 0; i < all.size(); ++i)
        showSetting (all[i], now[i]);
    for (auto& c : changes)
    {
        const auto held = now[(size_t) (c.setting - all.data())];
        if (held != c.after)
            differences.add (juce::String (c.setting->label) + ": " + c.setting->wordFor (held) + ", not "
                             + c.setting->wordFor (c.after));
    }

    if (! differences.isEmpty())
        desktop.showMessageBox (MessageIcon::warning, "Settings file",
                                "The Zelphoran did not take every setting of " + file.getFileName() + ":\n"
                                    + differences.joinIntoString ("\n"));
}

void zelphoranEditorApplication::preferChosenInstrument()
{
    if (mMidiIn == nullptr || mMidiOut == nullptr)
        return;

    // The search took the first Zelphoran in the port order: are there others? Asked
    // on the other ports only, so that the one found hears nothing more.
    QuickSearch::Found first;
    first.inputName = mMidiIn->getName();
    first.outputName = mMidiOut->getName();
    HWDetector::getSoftwareRev (first.version[0], first.version[1], first.version[2], first.version[3]);

    QuickSearch::Options options;
    options.timeoutMs = 300;
    options.everyInstrument = true;
    options.otherThan = first.outputName;
    QuickSearch search (options);
    const auto found = search.run ([] { return QuitRequest::isPending(); });

    std::vector<const QuickSearch::Found*> running { &first };
    for (auto& f : found)
        if (! f.inLoader && f.outputName != first.outputName)
            running.push_back (&f);
    if (running.size() < 2)
        return;

    auto* chosen = chooseInstrument (running, mAskForInstrument);
    if (chosen == nullptr || chosen->inputName == mMidiIn->getName())
        return;

    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
    mMidiIn->stop();
    if (! QuickSearch::open (*chosen, this, &input, &output))
    {
        mMidiIn->start();   // the chosen one went in between: the one found stays
        return;
    }
    mMidiIn = std::move (input);
    mMidiOut = std::move (output);
    HWDetector::mSoftRev1 = chosen->version[0];
    HWDetector::mSoftRev2 = chosen->version[1];
    HWDetector::mSoftRev3 = chosen->version[2];
    HWDetector::mSoftRev4 = chosen->version[3];
}

const QuickSearch::Found* zelphoranEditorApplication::chooseInstrument (const std::vector<const QuickSearch::Found*>& found,
                                                                        bool askAgain)
{
    if (found.size() == 1)
        return found.front();

    // The port chosen last time, if it is among them.
    const auto remembered = FirmwareLocation::stateFolder().getChildFile ("instrument-port").loadFileAsString().trim();
    for (auto* f : found)
        if (! askAgain && remembered.isNotEmpty() && f->outputName == remembered)
            return f;

    juce::StringArray items;
    for (auto* f : found)
        items.add (f->outputName + " (firmware " + f->versionText() + ")");

    const int chosen = DesktopServices::current().chooseFromList (
        "Choose the instrument", "More than one Zelphoran answered. Which one do you want to edit?", items);
    if (! juce::isPositiveAndBelow (chosen, (int) found.size()))
        return nullptr;

    const auto folder = FirmwareLocation::stateFolder();
    if (folder.createDirectory().wasOk())
        folder.getChildFile ("instrument-port").replaceWithText (found[(size_t) chosen]->outputName + "\n");
    return found[(size_t) chosen];
}
