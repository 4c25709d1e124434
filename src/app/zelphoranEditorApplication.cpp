#include "zelphoranEditorApplication.h"

#include "InstanceChannel.h"
#include "QuitSignals.h"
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
#include "protocol/WireFormat.h"
#include "protocol/SettingTable.h"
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

    connectHardware();
    if (! mConnected)
        return;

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
            // The instrument has just answered: a setting changed before its first
            // Active Sensing on the new ports must not count it as gone.
            mLastActiveSense.store (Clock::getMillisecondCounter(), std::memory_order_relaxed);
            mConnected = true;
            ++mConnectionSerial;
            mMainWindow->setConnectedState (true);

            unsigned char a, b, c, d;
            HWDetector::getSoftwareRev (a, b, c, d);
            mMainWindow->SetFirmwareVersion (a, b, c, d);
            return;
        }

        if (QuitRequest::isPending())
            return;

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

        if (! DesktopServices::current().showOkCancelBox (MessageIcon::warning, "No instrument found",
                                                          why + "\nDo you want to retry ?"))
        {
            // Asked for anew: a quit request during the retry box shows nothing more.
            DesktopServices::current().showMessageBox (MessageIcon::warning, "No instrument found",
                                    "Editing is disabled until a valid connection is made.");
            return;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
}

void zelphoranEditorApplication::disconnectHardware()
{
    if (! mConnected)
        return;

    mMainWindow->setConnectedState (false);
    mConnected = false;
    ++mConnectionSerial;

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
    }
}

//==============================================================================
void zelphoranEditorApplication::actionListenerCallback (const juce::String& message)
{
    // No search or update starts once the program is closing, nor while another
    // search, settings read or update runs (a double click, a click queued on a slow
    // machine): two of them would share the detector's results and the ports. A
    // setting clicked just before the close is still sent: the panel shows it, so the
    // instrument must have it before the ports close.
    const bool searchOrUpdate = message.startsWith ("COMI ") || message.startsWith ("FIRM ");
    if (searchOrUpdate && (QuitRequest::isPending() || mBusyDepth > 0))
        return;

    const BusyScope busy (*this);

    if (message.startsWith ("COMI "))
    {
        connectHardware();
        updateInterface();
        return;
    }

    if (message.startsWith ("FIRM "))
    {
        runFirmwareUpdate();
        return;
    }

    if (! mConnected)
        return;

    // Read the stamp before the clock: a stamp written in between must not look
    // four billion milliseconds old.
    const juce::uint32 lastActiveSense = mLastActiveSense.load (std::memory_order_relaxed);
    const juce::uint32 elapsed = Clock::getMillisecondCounter() - lastActiveSense;

    // A setting that the MIDI layer could not send (the instrument's port is gone) is
    // a vanished instrument as much as a silent one.
    bool gone = elapsed > WireFormat::editorSilenceMs;
    if (! gone)
    {
        auto* setting = SettingTable::byActionMessage (message);
        if (setting == nullptr)
            return;
        const auto value = (unsigned char) (message.substring (5).getIntValue() & 0xff);
        gone = ! setting->set (mMidiOut.get(), value);
    }

    if (gone)
    {
        disconnectHardware();
        DesktopServices::current().showMessageBox (MessageIcon::warning, "Connection",
                                                   "Zelphoran has been disconnected !");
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
