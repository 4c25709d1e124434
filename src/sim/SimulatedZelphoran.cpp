// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedZelphoran.h"

#include <utility>

#include "protocol/FirmwareVersion.h"

// What it does with the messages, when, and its normal firmware's answers are in
// SimulatedZelphoranFirmware.cpp; here are its switches and what a test reads of it.

#include <algorithm>

namespace
{
// Lets callers set, disturb and read the simulated instrument while its worker and incoming
// messages use the same state. One lock guards that state, and the readers return copies taken
// under it. Where a switch moves nextActiveSensing, it wakes the worker after letting go of the
// lock, so that the worker need not wait for it. A completed upload takes effect by two ways:
// restart() goes through installNewFirmware(), which can also bring back saved settings and leads
// to the onFirmwareInstalled callback, while powerCycle() copies the version alone.
double now() { return juce::Time::getMillisecondCounterHiRes(); }

/** The version that a completed upload installs. */
constexpr unsigned char installedVersion[4] = { 1, 0, 2, 1 };
} // namespace

//==============================================================================
SimulatedZelphoran::SimulatedZelphoran (VirtualMidiService& s, const juce::String& name,
                                        VirtualMidiService::Options options)
    : service (s)
{
    // Filled without the lock, as nothing else can reach this object before it is plugged in
    // below.
    for (auto& setting : SettingTable::all())
        settings[setting.setCommand] = 0;

    // The worker exists before the device is plugged in: a message may arrive at once,
    // and it wakes the worker. It starts only once the device ID it sends under is set.
    worker = std::make_unique<TimedWorker> ("sim Zelphoran", [this] { return step(); });
    deviceId = service.plugIn (name, this, options);
    worker->start();
}

SimulatedZelphoran::~SimulatedZelphoran()
{
    // First, so that no message is being handed to this object while it goes.
    service.unplugAndForget (deviceId);
    // Second, because a message that arrives before the unplugging is done may still wake the
    // worker, which therefore has to exist until then.
    worker->stop();
}

//==============================================================================
void SimulatedZelphoran::setIdentityDeviceId (unsigned char id)
{
    const juce::ScopedLock sl (lock);
    identityId = id;
}

// All four bytes are read under one lock, so a version being changed meanwhile is seen whole, old
// or new.
juce::String SimulatedZelphoran::getFirmwareVersion() const
{
    const juce::ScopedLock sl (lock);
    return FirmwareVersion::fromBytes (version).toText();
}

void SimulatedZelphoran::setFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    const juce::ScopedLock sl (lock);
    version[0] = a; version[1] = b; version[2] = c; version[3] = d;
}

void SimulatedZelphoran::setFamilyCode (unsigned char family1, unsigned char family2)
{
    const juce::ScopedLock sl (lock);
    family[0] = family1;
    family[1] = family2;
}

void SimulatedZelphoran::setMemberCodeOverride (int member1, int member2)
{
    const juce::ScopedLock sl (lock);
    memberOverride[0] = member1;
    memberOverride[1] = member2;
}

unsigned char SimulatedZelphoran::getSetting (Setting setting) const
{
    const juce::ScopedLock sl (lock);
    // Looked up with find(), which adds no entry: a command that was never set reads as 0.
    auto it = settings.find ((unsigned char) setting);
    return it != settings.end() ? it->second : 0;
}

// Stores the value as it comes, without asking the setting table whether the setting takes it;
// InstrumentState::read() does that for values from a file.
void SimulatedZelphoran::setSetting (Setting setting, unsigned char value)
{
    const juce::ScopedLock sl (lock);
    settings[(unsigned char) setting] = value;
}

void SimulatedZelphoran::setAnswerDelayMs (int ms)
{
    const juce::ScopedLock sl (lock);
    answerDelayMs = juce::jmax (0, ms);
}

void SimulatedZelphoran::setSilent (bool shouldBeSilent)
{
    const juce::ScopedLock sl (lock);
    silent = shouldBeSilent;
}

void SimulatedZelphoran::dropNextAnswers (int n)
{
    const juce::ScopedLock sl (lock);
    // Replaces what was left of an earlier count: 3 and then 1 leaves 1 to drop.
    answersToDrop = juce::jmax (0, n);
}

void SimulatedZelphoran::ignoreRequest (unsigned char requestCommand)
{
    const juce::ScopedLock sl (lock);
    ignoredRequests.push_back (requestCommand);
}

void SimulatedZelphoran::setActiveSensingPeriodMs (int ms)
{
    {
        const juce::ScopedLock sl (lock);
        activeSensingPeriodMs = juce::jmax (0, ms);
        // Due at once, instead of at a time worked out from the old period. The worker may be
        // asleep until that older time, hence the wake below.
        nextActiveSensing = now();
    }
    worker->wake();
}

SimulatedZelphoran::Mode SimulatedZelphoran::getMode() const
{
    const juce::ScopedLock sl (lock);
    return power.getMode();
}

// The mode changes at once: no delay runs and no reboot is counted.
void SimulatedZelphoran::startInLoader()
{
    const juce::ScopedLock sl (lock);
    power.startInLoader();
}

void SimulatedZelphoran::setRebootDelayMs (int ms)
{
    const juce::ScopedLock sl (lock);
    power.setRebootDelayMs (ms);
}

void SimulatedZelphoran::setNeverReturnAfterReboot (bool never)
{
    const juce::ScopedLock sl (lock);
    power.setNeverReturnAfterReboot (never);
}

void SimulatedZelphoran::setAutoRestartAfterUploadMs (int ms)
{
    const juce::ScopedLock sl (lock);
    power.setAutoRestartAfterUploadMs (ms);
}

void SimulatedZelphoran::restart()
{
    bool installed = false;
    {
        const juce::ScopedLock sl (lock);
        // When it is off nothing happens, and a completed upload goes on waiting for a later
        // restart.
        if (! power.restart())
            return;

        if (loader.isUploadComplete())
            installNewFirmware();
        nextActiveSensing = now();
        // Read and cleared under the lock, so that one installation is told once, even when two
        // threads come by.
        installed = std::exchange (firmwareJustInstalled, false);
    }
    tellFirmwareInstalled (installed);
    worker->wake();
}

// Call it without the lock: the callback then runs with the lock free and holds up neither the
// worker nor other callers. The number it gets counts rejected arrivals too.
void SimulatedZelphoran::tellFirmwareInstalled (bool installed)
{
    if (! installed || ! onFirmwareInstalled)
        return;
    int packets;
    {
        const juce::ScopedLock sl (lock);
        packets = loader.getDataPacketsReceived();
    }
    onFirmwareInstalled (packets);
}

// True once no message is queued or still being worked on. A negative timeout counts as 0, which
// still checks once.
bool SimulatedZelphoran::waitUntilMessagesTaken (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            if (inbox.empty() && messagesInHand == 0)
                return true;
        }
        // The signed difference survives the wrap of the 32-bit counter: with end at 5 and the
        // time at 4294967290 it is 11, so the wait goes on.
        if ((juce::int32) (end - juce::Time::getMillisecondCounter()) <= 0)
            return false;
        juce::Thread::sleep (1);
    }
}

void SimulatedZelphoran::resetSettingsOnNewFirmware (bool reset)
{
    const juce::ScopedLock sl (lock);
    // Keeps the settings as they are at this call: one that is 16 now and 5 later goes back to 16
    // on installation. An empty map means no reset.
    factorySettings = reset ? settings : std::map<unsigned char, unsigned char>();
}

// Call it with the lock held.
void SimulatedZelphoran::installNewFirmware()
{
    std::copy (std::begin (installedVersion), std::end (installedVersion), std::begin (version));
    // Once per upload: restarting again later keeps what was set since.
    const bool fromUpload = std::exchange (installPending, false);
    if (! factorySettings.empty() && fromUpload)
        settings = factorySettings;
    // Only raised here, never cleared, so a report still waiting is not lost when a later call
    // finds nothing pending.
    firmwareJustInstalled = firmwareJustInstalled || fromUpload;
}

// Queued messages stay, unlike in switchOff().
void SimulatedZelphoran::unplug()
{
    const juce::ScopedLock sl (lock);
    power.unplug();
    service.unplug (deviceId);
}

void SimulatedZelphoran::plugInAgain()
{
    {
        const juce::ScopedLock sl (lock);
        if (! power.plugInAgain())
            return;
        nextActiveSensing = now();
        service.plugInAgain (deviceId);
    }
    worker->wake();
}

void SimulatedZelphoran::powerCycle()
{
    {
        const juce::ScopedLock sl (lock);
        // First, because the mode it comes back in decides whether the new version is installed
        // below.
        const bool wasUnplugged = power.powerCycle();
        // The new firmware, without its factory settings.
        if (power.getMode() == Mode::normal && loader.isUploadComplete())
            std::copy (std::begin (installedVersion), std::end (installedVersion), std::begin (version));
        // A completed upload stays marked as complete, so an instrument that comes back in its
        // loader can still install it on restart().
        loader.powerLost();
        outbox.clear();
        inbox.clear();
        nextActiveSensing = now();
        // After the queues are emptied, so that a message arriving as soon as the ports are back
        // is not thrown away with the old ones.
        if (wasUnplugged)
            service.plugInAgain (deviceId);
    }
    worker->wake();
}

// The service is not told, so this does not take the ports away as unplug() does.
void SimulatedZelphoran::switchOff()
{
    const juce::ScopedLock sl (lock);
    if (! power.switchOff())
        return;
    inbox.clear();
    outbox.clear();
}

void SimulatedZelphoran::setLateAckDelayMs (int ms)
{
    const juce::ScopedLock sl (lock);
    loader.setLateAckDelayMs (ms);
}

// Also lets the next reboot end again, but leaves the late acknowledgement delay as it was set.
void SimulatedZelphoran::clearLoaderFaults()
{
    const juce::ScopedLock sl (lock);
    loader.clearFaults();
    power.setNeverReturnAfterReboot (false);
}

juce::StringArray SimulatedZelphoran::getLineDamageSeen() const
{
    const juce::ScopedLock sl (lock);
    return loader.getLineDamage();
}

// Packets count from 1 and on past the wrap of the counter: k = 130 is the packet that carries 2.
void SimulatedZelphoran::rejectPacket (int k, int times)
{
    const juce::ScopedLock sl (lock);
    loader.rejectPacket (k, times);
}

void SimulatedZelphoran::setAckFault (int k, AckFault fault)
{
    const juce::ScopedLock sl (lock);
    loader.setAckFault (k, fault);
}

void SimulatedZelphoran::unplugAfterPacket (int k)
{
    const juce::ScopedLock sl (lock);
    loader.unplugAfterPacket (k);
}

int SimulatedZelphoran::getRebootCount() const
{
    const juce::ScopedLock sl (lock);
    return power.getRebootCount();
}

// Stays true after the firmware is installed, until the next start message.
bool SimulatedZelphoran::isUploadComplete() const
{
    const juce::ScopedLock sl (lock);
    return loader.isUploadComplete();
}

// A copy, which outlasts the loader's own image when a new start message empties that.
juce::MemoryBlock SimulatedZelphoran::getUploadedImage() const
{
    const juce::ScopedLock sl (lock);
    return loader.getImage();
}

int SimulatedZelphoran::getDataPacketsReceived() const
{
    const juce::ScopedLock sl (lock);
    return loader.getDataPacketsReceived();
}

juce::StringArray SimulatedZelphoran::getProtocolViolations() const
{
    const juce::ScopedLock sl (lock);
    return loader.getViolations();
}

std::vector<juce::MidiMessage> SimulatedZelphoran::getReceived() const
{
    const juce::ScopedLock sl (lock);
    return received;
}

void SimulatedZelphoran::clearReceived()
{
    const juce::ScopedLock sl (lock);
    received.clear();
}
