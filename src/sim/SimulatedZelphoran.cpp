// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedZelphoran.h"

#include "protocol/SysexData.h"
#include "protocol/SysexPacking.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace
{
// Plays a MIDI instrument and its firmware loader on a worker thread. Incoming messages are queued
// in the inbox with a due time; when that comes, the worker hands them to process(), which routes
// them by mode to the settings half or the loader half. Answers leave through send(), while late
// acknowledgements and the reboot, restart and Active Sensing times wait for runTimers(). One
// re-entrant lock guards this state, and the worker holds it while it processes messages and runs
// timers.
bool isSetCommand (unsigned char command)
{
    return SettingTable::bySetCommand (command) != nullptr;
}

namespace Loader = WireFormat::Loader;
using WireFormat::counterPosition, WireFormat::lengthPosition, WireFormat::commandPosition;

// Due times are all compared on this one clock, in fractional milliseconds; -1 marks a reboot or
// restart that is not pending.
double now() { return juce::Time::getMillisecondCounterHiRes(); }

juce::String hex (int byte) { return juce::String::toHexString (byte).paddedLeft ('0', 2).toUpperCase(); }
} // namespace

//==============================================================================
class SimulatedZelphoran::Worker final : public juce::Thread
{
public:
    explicit Worker (SimulatedZelphoran& o) : juce::Thread ("simulated Zelphoran"), owner (o) {}

    // Each pass takes what is due, works through it, runs the timers and sleeps until the nearest
    // due time left. All but the sleep happens under the owner's lock, so other threads see the
    // state before or after a pass, not in the middle.
    void run() override
    {
        while (! threadShouldExit())
        {
            double next = 0;
            {
                const juce::ScopedLock sl (owner.lock);
                const double t = now();

                std::vector<Pending> due;
                auto& queue = owner.inbox;
                // The whole inbox is searched, not just its front: the delay is added on arrival,
                // so after it is cut from 50 ms to 0, a message that came at 100 is due at 150 but
                // one that came at 110 is due at once.
                for (auto it = queue.begin(); it != queue.end();)
                {
                    if (it->due <= t)
                    {
                        due.push_back (*it);
                        it = queue.erase (it);
                    }
                    else
                    {
                        ++it;
                    }
                }

                // Moved out of the inbox first, because a settings callback may call back into
                // this object on this thread, and powerCycle(), for one, clears the inbox.
                for (auto& pending : due)
                {
                    owner.processingDamaged = pending.damaged;
                    owner.process (pending.message);
                    owner.processingDamaged = false;
                }

                // After the messages, so that a reboot just begun counts towards the next wake-up.
                // A message due in the same pass as the end of a reboot still meets the rebooting
                // mode and is dropped.
                next = owner.runTimers (t);
                for (auto& pending : queue)
                    next = std::min (next, pending.due);
                for (auto& pending : owner.outbox)
                    next = std::min (next, pending.due);
            }

            sleepUntil (std::min (next, now() + 1000.0));
        }
    }

    /** Ends the current sleep at once. */
    void wake()
    {
        {
            // The flag keeps a wake-up that comes while the worker is busy: the next sleepUntil()
            // sees it and does not wait.
            const std::lock_guard<std::mutex> guard (wakeLock);
            woken = true;
        }
        wakeCondition.notify_one();
    }

private:
    // A millisecond-resolution wait would add up to a millisecond to every delayed
    // answer; the benchmarks time the host against answers due 1 ms after a packet.
    void sleepUntil (double dueMs)
    {
        const auto waitMs = dueMs - now();
        std::unique_lock<std::mutex> guard (wakeLock);
        // Microseconds keep the fraction: 0.25 ms left is a wait of 250. The predicate sends a
        // spurious wake-up back to sleep.
        if (waitMs > 0 && ! woken)
            wakeCondition.wait_for (guard, std::chrono::microseconds ((juce::int64) (waitMs * 1000.0)),
                                    [this] { return woken || threadShouldExit(); });
        woken = false;
    }

    SimulatedZelphoran& owner;
    std::mutex wakeLock;
    std::condition_variable wakeCondition;
    bool woken = false;
};

//==============================================================================
SimulatedZelphoran::SimulatedZelphoran (VirtualMidiService& s, const juce::String& name,
                                        VirtualMidiService::Options options)
    : service (s)
{
    for (auto& setting : SettingTable::all())
        settings[setting.setCommand] = 0;

    // The worker exists before the device is plugged in: a message may arrive at once,
    // and it wakes the worker. It starts only once the device ID it sends under is set.
    worker = std::make_unique<Worker> (*this);
    deviceId = service.plugIn (name, this, options);
    worker->startThread (juce::Thread::Priority::high);
}

SimulatedZelphoran::~SimulatedZelphoran()
{
    // First, so that no message is being handed to this object while it goes.
    service.unplugAndForget (deviceId);

    // The exit flag alone would not end a sleep on wakeCondition, which can last up to a second;
    // wake() does.
    worker->signalThreadShouldExit();
    worker->wake();
    worker->stopThread (2000);
}

//==============================================================================
void SimulatedZelphoran::setIdentityDeviceId (unsigned char id)
{
    const juce::ScopedLock sl (lock);
    identityId = id;
}

juce::String SimulatedZelphoran::getFirmwareVersion() const
{
    const juce::ScopedLock sl (lock);
    return juce::String (version[0]) + "." + juce::String (version[1]) + "." + juce::String (version[2]) + "."
         + juce::String (version[3]);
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

// Uses find(), since operator[] may insert and cannot be called in a const method; a setting with
// no entry reads as 0.
unsigned char SimulatedZelphoran::getSetting (Setting setting) const
{
    const juce::ScopedLock sl (lock);
    auto it = settings.find ((unsigned char) setting);
    return it != settings.end() ? it->second : 0;
}

void SimulatedZelphoran::setSetting (Setting setting, unsigned char value)
{
    const juce::ScopedLock sl (lock);
    settings[(unsigned char) setting] = value;
}

// Holds back the processing of a message, not just its answer: a setting is stored, or a reboot
// begun, only once the delay is over. Messages already queued keep the delay they came with.
void SimulatedZelphoran::setAnswerDelayMs (int ms)
{
    const juce::ScopedLock sl (lock);
    answerDelayMs = juce::jmax (0, ms);
}

// While this is set process() drops messages, so set frames are not stored and a reboot message
// has no effect, though receive() still records them. A reboot already under way goes on.
void SimulatedZelphoran::setSilent (bool shouldBeSilent)
{
    const juce::ScopedLock sl (lock);
    silent = shouldBeSilent;
}

// Replaces the count still left instead of adding to it. Identity replies and acknowledgements do
// not use it up.
void SimulatedZelphoran::dropNextAnswers (int n)
{
    const juce::ScopedLock sl (lock);
    answersToDrop = juce::jmax (0, n);
}

// The byte is the get command, one above the set command of the same setting. Entries stay for the
// life of the object.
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
        // Due now, so the first byte goes out when the worker wakes, not after the rest of the old
        // period.
        nextActiveSensing = now();
    }
    worker->wake();
}

SimulatedZelphoran::Mode SimulatedZelphoran::getMode() const
{
    const juce::ScopedLock sl (lock);
    return mode;
}

void SimulatedZelphoran::startInLoader()
{
    const juce::ScopedLock sl (lock);
    mode = Mode::loader;
}

void SimulatedZelphoran::setRebootDelayMs (int ms)
{
    const juce::ScopedLock sl (lock);
    rebootDelayMs = juce::jmax (0, ms);
}

void SimulatedZelphoran::setNeverReturnAfterReboot (bool never)
{
    const juce::ScopedLock sl (lock);
    neverReturn = never;
}

// Read when the end message is processed, so a later change does not move a restart already due.
void SimulatedZelphoran::setAutoRestartAfterUploadMs (int ms)
{
    const juce::ScopedLock sl (lock);
    autoRestartMs = ms;
}

void SimulatedZelphoran::setNewFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    const juce::ScopedLock sl (lock);
    newVersion[0] = a; newVersion[1] = b; newVersion[2] = c; newVersion[3] = d;
}

// Does nothing while the mode is off, which covers unplugged, switched off and a reboot that never
// ended. uploadComplete stays set until the next start message, so a later restart copies the new
// version again.
void SimulatedZelphoran::restart()
{
    {
        const juce::ScopedLock sl (lock);
        if (mode == Mode::off)
            return;

        if (uploadComplete)
            installNewFirmware();

        mode = Mode::normal;
        // Both timers are cancelled, or a reboot still pending would drop the instrument back into
        // its loader.
        rebootDue = restartDue = -1;
        nextActiveSensing = now();
    }
    worker->wake();
}

// The worker removes and processes a message under one hold of the lock, so an empty inbox seen
// from another thread means processed, not merely taken. Late acknowledgements in the outbox are
// not covered. With a timeout of 0 it looks once.
bool SimulatedZelphoran::waitUntilMessagesTaken (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            if (inbox.empty())
                return true;
        }
        // The signed difference stays right when the 32-bit counter wraps: with an end of 0x10 and
        // a counter of 0xFFFFFFF8 it is 24 ms, so the wait goes on.
        if ((juce::int32) (end - juce::Time::getMillisecondCounter()) <= 0)
            return false;
        juce::Thread::sleep (1);
    }
}

void SimulatedZelphoran::resetSettingsOnNewFirmware (bool reset)
{
    const juce::ScopedLock sl (lock);
    factorySettings = reset ? settings : std::map<unsigned char, unsigned char>();
}

// Expects the caller to hold the lock, and leaves the mode to the caller.
void SimulatedZelphoran::installNewFirmware()
{
    std::copy (std::begin (newVersion), std::end (newVersion), std::begin (version));
    // Once per upload: restarting again later keeps what was set since.
    if (! factorySettings.empty() && std::exchange (installPending, false))
        settings = factorySettings;
}

void SimulatedZelphoran::unplug()
{
    const juce::ScopedLock sl (lock);
    // Only the first call remembers the mode: a second one would find Mode::off, and plugInAgain()
    // would then bring back a silent instrument.
    if (! unplugged)
        modeWhileUnplugged = mode;
    unplugged = true;
    mode = Mode::off;
    service.unplug (deviceId);
}

void SimulatedZelphoran::plugInAgain()
{
    {
        const juce::ScopedLock sl (lock);
        if (! unplugged)
            return;
        unplugged = false;
        mode = modeWhileUnplugged;
        nextActiveSensing = now();
        service.plugInAgain (deviceId);
    }
    worker->wake();
}

void SimulatedZelphoran::powerCycle()
{
    {
        const juce::ScopedLock sl (lock);
        // The mode field reads off for an instrument that is unplugged or switched off, so the
        // mode behind it is found first.
        const auto was = unplugged ? modeWhileUnplugged : switchedOff ? modeWhenSwitchedOff : mode;
        switchedOff = false;
        // A reboot that is running or hung counts as on its way to the loader. Unplugged 200 ms
        // into a 1000 ms reboot, the instrument has rebooting as its remembered mode and comes up
        // in the loader.
        const bool towardsLoader = was == Mode::loader || was == Mode::rebooting || rebootDue >= 0 || hung;
        hung = false;
        mode = towardsLoader ? Mode::loader : Mode::normal;
        if (mode == Mode::normal && uploadComplete)
            std::copy (std::begin (newVersion), std::end (newVersion), std::begin (version));
        // A timer from before the power cut must not fire after it. With uploadStarted cleared,
        // the host has to begin again with a start message.
        rebootDue = restartDue = -1;
        uploadStarted = awaitingResend = false;
        outbox.clear();
        inbox.clear();
        nextActiveSensing = now();
        if (unplugged)
            service.plugInAgain (deviceId);
        unplugged = false;
    }
    worker->wake();
}

void SimulatedZelphoran::switchOff()
{
    const juce::ScopedLock sl (lock);
    if (switchedOff || unplugged)
        return;
    // Worked out before the lines below overwrite the mode and the reboot timer, the traces of a
    // reboot in progress.
    const bool towardsLoader = mode == Mode::loader || mode == Mode::rebooting || rebootDue >= 0 || hung;
    modeWhenSwitchedOff = towardsLoader ? Mode::loader : Mode::normal;
    switchedOff = true;
    mode = Mode::off;
    rebootDue = restartDue = -1;
    inbox.clear();
    outbox.clear();
}

void SimulatedZelphoran::setLateAckDelayMs (int ms)
{
    const juce::ScopedLock sl (lock);
    lateAckDelayMs = juce::jmax (0, ms);
}

// Does not bring back an instrument already hung by a reboot; powerCycle() does that.
void SimulatedZelphoran::clearLoaderFaults()
{
    const juce::ScopedLock sl (lock);
    rejections.clear();
    ackFaults.clear();
    unplugAfter = -1;
    neverReturn = false;
}

juce::StringArray SimulatedZelphoran::getLineDamageSeen() const
{
    const juce::ScopedLock sl (lock);
    return lineDamage;
}

// Here k is the place in the upload, not the counter on the wire: packet 129 is k = 129 though its
// counter is 1. A second call for the same k replaces the first.
void SimulatedZelphoran::rejectPacket (int k, int times)
{
    const juce::ScopedLock sl (lock);
    rejections[k] = times;
}

void SimulatedZelphoran::setAckFault (int k, AckFault fault)
{
    const juce::ScopedLock sl (lock);
    ackFaults[k] = fault;
}

void SimulatedZelphoran::unplugAfterPacket (int k)
{
    const juce::ScopedLock sl (lock);
    unplugAfter = k;
}

int SimulatedZelphoran::getRebootCount() const
{
    const juce::ScopedLock sl (lock);
    return rebootCount;
}

bool SimulatedZelphoran::isUploadComplete() const
{
    const juce::ScopedLock sl (lock);
    return uploadComplete;
}

// During an upload the copy holds the packets accepted so far. The image outlasts a restart, until
// the next start message.
juce::MemoryBlock SimulatedZelphoran::getUploadedImage() const
{
    const juce::ScopedLock sl (lock);
    return image;
}

int SimulatedZelphoran::getDataPacketsReceived() const
{
    const juce::ScopedLock sl (lock);
    return packetsReceived;
}

juce::StringArray SimulatedZelphoran::getProtocolViolations() const
{
    const juce::ScopedLock sl (lock);
    return violations;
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

//==============================================================================
void SimulatedZelphoran::receivedFromComputer (const juce::MidiMessage& message)
{
    receive (message, false);
}

void SimulatedZelphoran::receivedDamagedFromComputer (const juce::MidiMessage& message)
{
    receive (message, true);
}

// With the mode off, messages are neither recorded nor queued. During a reboot they are both, and
// what counts is the mode when they fall due: one that arrives 5 ms before the loader is up, with
// an answer delay of 10 ms, reaches the loader.
void SimulatedZelphoran::receive (const juce::MidiMessage& message, bool damaged)
{
    {
        const juce::ScopedLock sl (lock);
        if (mode == Mode::off)
            return;

        // Kept with its arrival time, so that a test can see when it came.
        const auto arrival = now();
        received.push_back (message);
        received.back().setTimeStamp (arrival);
        inbox.push_back ({ arrival + answerDelayMs, message, damaged });
    }
    worker->wake();
}

// Expects the lock to be held. Does what is due at t and returns the nearest time left, or a
// second after t if nothing is sooner.
double SimulatedZelphoran::runTimers (double t)
{
    double next = t + 1000.0;

    for (auto it = outbox.begin(); it != outbox.end();)
    {
        if (it->due <= t)
        {
            send (it->message);
            it = outbox.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (rebootDue >= 0)
    {
        if (t >= rebootDue)
        {
            rebootDue = -1;
            // Unplugged meanwhile: it still comes up in its loader, behind the pulled cable.
            (unplugged ? modeWhileUnplugged : mode) = Mode::loader;
        }
        else
        {
            next = std::min (next, rebootDue);
        }
    }

    if (restartDue >= 0)
    {
        if (t >= restartDue)
        {
            restartDue = -1;
            installNewFirmware();
            mode = Mode::normal;
            // Due at once, so the block below sends the first byte in this same pass, unless the
            // instrument is silent or the period is 0.
            nextActiveSensing = t;
        }
        else
        {
            next = std::min (next, restartDue);
        }
    }

    if (mode == Mode::normal && ! silent && activeSensingPeriodMs > 0)
    {
        if (t >= nextActiveSensing)
        {
            send (juce::MidiMessage (0xfe));
            // Counted from this pass, not from the missed due time, so a late pass brings no
            // burst: with a period of 100 ms, a byte due at 500 but sent at 730 is followed by one
            // at 830.
            nextActiveSensing = t + activeSensingPeriodMs;
        }
        next = std::min (next, nextActiveSensing);
    }

    return next;
}

void SimulatedZelphoran::process (const juce::MidiMessage& message)
{
    // Such messages are lost, not kept for later: what falls due during a reboot is not answered
    // when the loader comes up.
    if (silent || mode == Mode::off || mode == Mode::rebooting || ! message.isSysEx())
        return;

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    // Identity Request: F0 7E <device> 06 01 F7
    if (WireFormat::isIdentityRequest (data, size)
        && (data[2] == WireFormat::allDevices || data[2] == identityId))
    {
        sendIdentityReply();
        return;
    }

    // Frames of our own command set: F0 00 20 6B 04 <header> <counter> <length> <command> ...
    if (! WireFormat::startsWithManufacturer (data, size))
        return;

    // The size is tested first, so that data[4] and the header fields read later lie inside the
    // frame.
    if (size < WireFormat::plainFrameOverhead || data[4] != WireFormat::frameByte4)
    {
        // The loader takes nothing but its own frames; in the normal firmware a frame
        // of this kind is none of the loader's business.
        if (mode == Mode::loader)
            violation ("a frame of " + juce::String (size) + " bytes that is not one of the loader's");
        return;
    }

    if (mode == Mode::normal)
        processNormal (data, size);
    else
        processLoader (data, size);
}

// Reports only the first fault it finds. It relies on process() having let through no frame
// shorter than plainFrameOverhead, or the positions read here could lie past the end.
bool SimulatedZelphoran::checkLoaderFrame (const juce::uint8* data, int size, const juce::String& what)
{
    // The length byte counts the payload before packing, so the size of a data frame comes from
    // sysexPackedSize(). The other commands checked here carry no payload: a reboot message is
    // exactly ten bytes.
    const int length = data[lengthPosition];
    const bool packed = data[commandPosition] == Loader::data;
    const int expectedSize = packed ? WireFormat::packedFrameOverhead + (int) sysexPackedSize (length)
                                    : WireFormat::plainFrameOverhead + length;

    juce::String fault;
    if (data[5] != WireFormat::headerValue)
        fault = "header value " + hex (data[5]) + " instead of " + hex (WireFormat::headerValue);
    else if (data[size - 1] != WireFormat::sysexEnd)
        fault = "no F7 at its end";
    else if (packed && (length < 1 || length > SysexBuilder::maxPackedPayload))
        fault = "a payload length of " + juce::String (length);
    else if (! packed && length != 0)
        fault = "a payload of " + juce::String (length) + " bytes";
    else if (size != expectedSize)
        fault = juce::String (size) + " bytes instead of " + juce::String (expectedSize);

    if (fault.isEmpty())
        return true;

    violation (what + ": " + fault);
    return false;
}

void SimulatedZelphoran::violation (const juce::String& text)
{
    (processingDamaged ? lineDamage : violations).add (text);
}

// Set frames get no answer, get requests are answered with the value, and the reboot message
// leaves this mode. Other commands are passed over without a violation.
void SimulatedZelphoran::processNormal (const juce::uint8* data, int size)
{
    const unsigned char counter = data[counterPosition], length = data[lengthPosition], command = data[commandPosition];

    if (isSetCommand (command))
    {
        // The size is tested as well, because the length byte may claim a payload that the frame
        // lacks. Only the first payload byte is used.
        if (length >= 1 && size > WireFormat::plainFrameOverhead)
        {
            const auto value = data[WireFormat::payloadPosition];
            settings[command] = value;
            // Runs with the lock held: the callback may call this object from this thread, but
            // waiting there for another thread that needs the lock would deadlock.
            if (onSettingChanged)
                onSettingChanged ((Setting) command, value);
        }
        return;
    }

    // A get command is its set command plus one. Command 0 is kept out, since 0 - 1 would wrap to
    // 255 as an unsigned char.
    if (command > 0 && isSetCommand ((unsigned char) (command - 1)))
    {
        // Tested before the drop count, so an ignored request does not use it up.
        if (std::find (ignoredRequests.begin(), ignoredRequests.end(), command) != ignoredRequests.end())
            return;

        if (answersToDrop > 0)
        {
            --answersToDrop;
            return;
        }
        const unsigned char value = settings[(unsigned char) (command - 1)];
        // The answer bears the set command, not the get command that asked for it, and the value
        // goes unpacked.
        sendFrame (counter, (unsigned char) (command - 1), &value, 1, false);
        if (onSettingRead)
            onSettingRead ((Setting) (command - 1), value);
        return;
    }

    if (command == Loader::reboot)
    {
        if (! checkLoaderFrame (data, size, "reboot message"))
            return;
        if (counter != 0x00)
        {
            violation ("reboot message: counter " + hex (counter) + " instead of 00");
            return;
        }

        ++rebootCount;
        // With neverReturn no timer is set: the mode stays off, and hung tells powerCycle() that
        // the instrument was on its way to the loader.
        mode = neverReturn ? Mode::off : Mode::rebooting;
        hung = neverReturn;
        if (! neverReturn)
            rebootDue = now() + rebootDelayMs;
    }
}

void SimulatedZelphoran::processLoader (const juce::uint8* data, int size)
{
    const unsigned char counter = data[counterPosition], length = data[lengthPosition], command = data[commandPosition];
    // Data packet k carries k mod 128; the end carries the number that follows the last.
    const auto nextCounter = (unsigned char) ((packetsAccepted + 1) % 128);

    // Taken at any point, even in the middle of an upload, which then begins afresh.
    if (command == Loader::start)
    {
        if (! checkLoaderFrame (data, size, "start message"))
            return;
        if (counter != 0x00)
        {
            violation ("start message: counter " + hex (counter) + " instead of 00");
            return;
        }

        image.reset();
        uploadComplete = false;
        uploadStarted = true;
        awaitingResend = false;
        packetsAccepted = packetsReceived = 0;
        sendAck (counter, Loader::accepted);
        return;
    }

    // A good end message gets no acknowledgement. It is also taken when no data packet came, with
    // counter 1, and then leaves an empty image.
    if (command == Loader::end)
    {
        if (! checkLoaderFrame (data, size, "end message"))
            return;
        if (! uploadStarted)
        {
            violation ("end message without a start message");
            return;
        }
        // The counter test would not always catch this: with 10 packets accepted and packet 11
        // refused, an end with counter 11 would pass it though that packet is absent.
        if (awaitingResend)
        {
            violation ("end message while data packet " + juce::String (packetsAccepted + 1)
                       + " waits to be sent again");
            return;
        }
        if (counter != nextCounter)
        {
            violation ("end message after " + juce::String (packetsAccepted) + " data packets: counter "
                       + hex (counter) + " instead of " + hex (nextCounter));
            return;
        }

        // From now on a second end is refused as one without a start.
        uploadStarted = false;
        uploadComplete = true;
        installPending = true;
        if (autoRestartMs >= 0)
            restartDue = now() + autoRestartMs;
        return;
    }

    if (command != Loader::data)
    {
        violation ("unknown command " + hex (command));
        return;
    }

    const juce::String what ("data packet " + juce::String (packetsAccepted + 1));
    if (! checkLoaderFrame (data, size, what))
        return;
    if (! uploadStarted)
    {
        violation (what + " without a start message");
        return;
    }
    // Met with silence, not with a rejection. This includes a packet sent again after it was
    // accepted: once packet 5 is in, 6 is expected and another 5 is a violation.
    if (counter != nextCounter)
    {
        violation (what + ": counter " + hex (counter) + " instead of " + hex (nextCounter));
        return;
    }

    // Counted before the checksum is tested, so resends count: if packet 3 is refused twice, the
    // arrivals 1, 2, 3, 3, 3 make 5 received and 3 accepted.
    ++packetsReceived;
    const int k = packetsAccepted + 1;

    // The packet is not accepted and uploadStarted stays true, so after plugInAgain() the upload
    // can go on with this same packet. Clearing unplugAfter lets it through that time.
    if (k == unplugAfter)
    {
        unplugAfter = -1;
        modeWhileUnplugged = mode;
        unplugged = true;
        mode = Mode::off;
        service.unplug (deviceId);
        return;
    }

    // Read as the programs read the instrument's frames; checkLoaderFrame has made
    // sure that the frame fits the record.
    SysexData frame;
    frame.fill (juce::MidiMessage (data, size));
    // Large enough, because checkLoaderFrame() refuses a length above maxPackedPayload.
    unsigned char bytes[SysexBuilder::maxPackedPayload];
    int unpacked = length;
    if (frame.DecodeData (bytes, unpacked, WireFormat::checksumPosition, size - WireFormat::packedFrameOverhead) != 0)
    {
        // Damaged on the way: the loader asks for it again, as it does for any
        // packet whose checksum does not match.
        violation (what + ": checksum " + hex (data[WireFormat::checksumPosition]) + " does not match its bytes");
        awaitingResend = true;
        sendAck (counter, Loader::rejected);
        return;
    }

    // Reached only with a matching checksum, so a packet damaged on the line does not use up a
    // rejection.
    if (auto it = rejections.find (k); it != rejections.end() && it->second > 0)
    {
        --it->second;
        awaitingResend = true;
        sendAck (counter, Loader::rejected);
        return;
    }

    image.append (bytes, length);
    // The packet is now in, whatever happens to its acknowledgement: the faults below change what
    // the host hears, not what the loader keeps.
    ++packetsAccepted;
    awaitingResend = false;

    unsigned char ackCounter = counter, status = Loader::accepted;
    if (auto it = ackFaults.find (k); it != ackFaults.end())
    {
        const auto fault = it->second;
        ackFaults.erase (it);

        // The cases that break go on to sendAck() with a changed counter or status; those that
        // return have sent, queued or dropped the acknowledgement themselves.
        switch (fault)
        {
            case AckFault::drop:         return;
            // The remainder turns counter 127 into 0, still a valid data byte.
            case AckFault::wrongCounter: ackCounter = (unsigned char) ((counter + 1) % 128); break;
            case AckFault::garble:       status = 0x42; break;
            case AckFault::late:
            case AckFault::duplicated:
            case AckFault::damaged:
            {
                SysexBuilder built;
                built.buildAnswer (counter, Loader::acknowledge, &status, 1, true);
                if (fault == AckFault::damaged)
                    built.mFrame[WireFormat::packedPosition] ^= 0x01;
                const auto ack = built.toMidiMessage();
                if (fault == AckFault::late)
                {
                    // Left to runTimers(); run() looks through the outbox after processing, so the
                    // worker wakes in time for it.
                    outbox.push_back ({ now() + lateAckDelayMs, ack });
                    return;
                }
                send (ack);
                if (fault == AckFault::duplicated)
                    send (ack);
                return;
            }
            case AckFault::oversized:
            {
                // The header of an acknowledgement, then zeros to 60 bytes: longer
                // than any frame.
                SysexBuilder head;
                head.buildAnswer (counter, Loader::acknowledge, &status, 1, false);
                juce::MemoryBlock big (60, true);
                big.copyFrom (head.mFrame, 0, (size_t) WireFormat::payloadPosition);
                static_cast<unsigned char*> (big.getData())[59] = WireFormat::sysexEnd;
                send (juce::MidiMessage (big.getData(), (int) big.getSize()));
                return;
            }
        }
    }

    sendAck (ackCounter, status);
}

//==============================================================================
void SimulatedZelphoran::sendIdentityReply()
{
    using namespace WireFormat;
    const bool loader = mode == Mode::loader;
    // Each override byte works alone: with 5 and -1, the first byte sent is 5 and the second is
    // the instrument's own.
    const unsigned char member1Sent = memberOverride[0] >= 0 ? (unsigned char) memberOverride[0] : member1;
    const unsigned char member2Sent = memberOverride[1] >= 0 ? (unsigned char) memberOverride[1]
                                                             : (loader ? loaderMember2 : firmwareMember2);
    // The version is the installed one: a completed upload alone does not change it, so until the
    // restart the loader still reports the old one.
    const unsigned char reply[] = { sysexStart, universalNonRealTime, identityId, generalInformation, identityReply,
                                    manufacturer[0], manufacturer[1], manufacturer[2], family[0], family[1],
                                    member1Sent, member2Sent, version[0], version[1], version[2], version[3], sysexEnd };
    send (juce::MidiMessage (reply, (int) sizeof (reply)));
}

void SimulatedZelphoran::sendFrame (unsigned char counter, unsigned char command,
                                    const unsigned char* payload, int length, bool packed)
{
    // The request counter is the host's, and the instrument echoes it.
    SysexBuilder frame;
    frame.buildAnswer (counter, command, payload, (unsigned char) length, packed);
    if (frame.mFrameLength > 0)
        send (frame.toMidiMessage());
}

void SimulatedZelphoran::sendAck (unsigned char counter, unsigned char status)
{
    sendFrame (counter, Loader::acknowledge, &status, 1, true);
}

// Called on the worker with the lock held, so nothing reached from here may wait for a thread that
// needs that lock.
void SimulatedZelphoran::send (const juce::MidiMessage& message)
{
    service.sendToComputer (deviceId, message);
}
