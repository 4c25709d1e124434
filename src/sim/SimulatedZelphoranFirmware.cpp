// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument at work, on its worker's thread: the messages it takes, when
// they are due, its normal firmware's answers, what its loader's replies ask for, its
// timers and its Active Sensing.
#include "SimulatedZelphoran.h"

#include "protocol/SysexBuilder.h"

#include <algorithm>
#include <utility>

namespace
{
bool isSetCommand (unsigned char command)
{
    return SettingTable::bySetCommand (command) != nullptr;
}

using WireFormat::counterPosition, WireFormat::lengthPosition, WireFormat::commandPosition;

double now() { return juce::Time::getMillisecondCounterHiRes(); }

juce::String hex (int byte) { return juce::String::toHexString (byte).paddedLeft ('0', 2).toUpperCase(); }
} // namespace

//==============================================================================
void SimulatedZelphoran::receivedFromComputer (const juce::MidiMessage& message)
{
    receive (message, false);
}

void SimulatedZelphoran::receivedDamagedFromComputer (const juce::MidiMessage& message)
{
    receive (message, true);
}

void SimulatedZelphoran::receive (const juce::MidiMessage& message, bool damaged)
{
    {
        const juce::ScopedLock sl (lock);
        if (power.getMode() == Mode::off)
            return;

        // Kept with its arrival time, so that a test can see when it came.
        const auto arrival = now();
        received.push_back (message);
        received.back().setTimeStamp (arrival);
        inbox.push_back ({ arrival + answerDelayMs, message, damaged });
    }
    worker->wake();
}

double SimulatedZelphoran::step()
{
    const double t = now();

    // The messages due, one at a time: the callback that one calls for runs with the
    // lock let go, and before the next is taken, which it may change the answer to.
    for (;;)
    {
        Tell tell;
        {
            const juce::ScopedLock sl (lock);
            const auto due = std::find_if (inbox.begin(), inbox.end(), [t] (const Pending& p) { return p.due <= t; });
            if (due == inbox.end())
                break;
            const auto pending = *due;
            inbox.erase (due);
            tell = process (pending);
            if (tell.callback == nullptr)
                continue;
            ++messagesInHand;
        }

        if (const auto& callback = this->*tell.callback)
            callback (tell.setting, tell.value);

        const juce::ScopedLock sl (lock);
        --messagesInHand;
    }

    double next;
    bool installed;
    {
        const juce::ScopedLock sl (lock);
        next = runTimers (t);
        for (auto& pending : inbox)
            next = std::min (next, pending.due);
        for (auto& pending : outbox)
            next = std::min (next, pending.due);
        installed = std::exchange (firmwareJustInstalled, false);
    }
    tellFirmwareInstalled (installed);
    return next;
}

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

    if (power.runTimers (t, next))
    {
        installNewFirmware();
        nextActiveSensing = t;
    }

    if (power.getMode() == Mode::normal && ! silent && activeSensingPeriodMs > 0)
    {
        if (t >= nextActiveSensing)
        {
            send (juce::MidiMessage (0xfe));
            nextActiveSensing = t + activeSensingPeriodMs;
        }
        next = std::min (next, nextActiveSensing);
    }

    return next;
}

SimulatedZelphoran::Tell SimulatedZelphoran::process (const Pending& pending)
{
    const auto& message = pending.message;
    const auto mode = power.getMode();
    if (silent || mode == Mode::off || mode == Mode::rebooting || ! message.isSysEx())
        return {};

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    // Identity Request: F0 7E <device> 06 01 F7
    if (WireFormat::isIdentityRequest (data, size)
        && (data[2] == WireFormat::allDevices || data[2] == identityId))
    {
        sendIdentityReply();
        return {};
    }

    // Frames of our own command set: F0 00 20 6B 04 <header> <counter> <length> <command> ...
    if (! WireFormat::startsWithManufacturer (data, size))
        return {};

    if (size < WireFormat::plainFrameOverhead || data[4] != WireFormat::frameByte4)
    {
        // The loader takes nothing but its own frames; in the normal firmware a frame
        // of this kind is none of the loader's business.
        if (mode == Mode::loader)
            loader.violation ("a frame of " + juce::String (size) + " bytes that is not one of the loader's", pending.damaged);
        return {};
    }

    if (mode == Mode::normal)
        return processNormal (data, size, pending.damaged);

    processLoader (data, size, pending.damaged);
    return {};
}

SimulatedZelphoran::Tell SimulatedZelphoran::processNormal (const juce::uint8* data, int size, bool damaged)
{
    const unsigned char counter = data[counterPosition], length = data[lengthPosition], command = data[commandPosition];

    if (isSetCommand (command))
    {
        if (length >= 1 && size > WireFormat::plainFrameOverhead)
        {
            const auto value = data[WireFormat::payloadPosition];
            settings[command] = value;
            return { &SimulatedZelphoran::onSettingChanged, (Setting) command, value };
        }
        return {};
    }

    if (command > 0 && isSetCommand ((unsigned char) (command - 1)))
    {
        if (std::find (ignoredRequests.begin(), ignoredRequests.end(), command) != ignoredRequests.end())
            return {};

        if (answersToDrop > 0)
        {
            --answersToDrop;
            return {};
        }
        const unsigned char value = settings[(unsigned char) (command - 1)];
        sendAnswer (counter, (unsigned char) (command - 1), value);
        return { &SimulatedZelphoran::onSettingRead, (Setting) (command - 1), value };
    }

    if (command == WireFormat::Loader::reboot)
    {
        if (! loader.checkFrame (data, size, "reboot message", damaged))
            return {};
        if (counter != 0x00)
        {
            loader.violation ("reboot message: counter " + hex (counter) + " instead of 00", damaged);
            return {};
        }
        power.reboot (now());
    }
    return {};
}

void SimulatedZelphoran::processLoader (const juce::uint8* data, int size, bool damaged)
{
    const auto reply = loader.take (data, size, damaged);
    if (reply.unplug)
    {
        // Gone as the packet arrived, before its acknowledgement; the service allows
        // this under the device's own lock, as unplug() does.
        power.unplug();
        service.unplug (deviceId);
        return;
    }

    for (auto& answer : reply.answers)
        send (answer);
    if (reply.late)
        outbox.push_back ({ now() + loader.getLateAckDelayMs(), *reply.late });
    if (reply.completed)
    {
        installPending = true;
        power.uploadEnded (now());
    }
}

//==============================================================================
void SimulatedZelphoran::sendIdentityReply()
{
    using namespace WireFormat;
    const bool inLoader = power.getMode() == Mode::loader;
    const unsigned char member1Sent = memberOverride[0] >= 0 ? (unsigned char) memberOverride[0] : member1;
    const unsigned char member2Sent = memberOverride[1] >= 0 ? (unsigned char) memberOverride[1]
                                                             : (inLoader ? loaderMember2 : firmwareMember2);
    const unsigned char reply[] = { sysexStart, universalNonRealTime, identityId, generalInformation, identityReply,
                                    manufacturer[0], manufacturer[1], manufacturer[2], family[0], family[1],
                                    member1Sent, member2Sent, version[0], version[1], version[2], version[3], sysexEnd };
    send (juce::MidiMessage (reply, (int) sizeof (reply)));
}

void SimulatedZelphoran::sendAnswer (unsigned char counter, unsigned char command, unsigned char value)
{
    // The request counter is the host's, and the instrument echoes it.
    SysexBuilder frame;
    frame.buildAnswer (counter, command, &value, 1, false);
    send (frame.toMidiMessage());
}

void SimulatedZelphoran::send (const juce::MidiMessage& message)
{
    service.sendToComputer (deviceId, message);
}
