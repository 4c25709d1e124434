// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/VirtualMidiService.h"
#include "protocol/WireFormat.h"
#include "protocol/SettingTable.h"
#include "sim/InstrumentPower.h"
#include "sim/SimulatedLoader.h"
#include "sim/TimedWorker.h"

#include <functional>
#include <map>
#include <vector>

/**
    A Zelphoran on the virtual MIDI service, for tests, the demo and the benchmarks.

    In its normal firmware it answers Identity Requests (member code 01 01), stores
    the nine global settings, answers their get requests and sends Active Sensing.
    The reboot message sends it into its firmware loader after a delay (member code
    01 03: SimulatedLoader), which acknowledges the start message and each data packet,
    checks each packet's checksum, keeps the image and completes on the end-of-update
    message. A restart brings it back into its normal firmware, version 1.0.2.1 once
    an upload completed. Its power and modes are InstrumentPower's.

    It works on a thread of its own (a TimedWorker); every setter may be called from
    any thread. Its callbacks run on that thread with none of its locks held. It keeps
    every message it received, and can be told to misbehave.
*/
class SimulatedZelphoran final : public VirtualMidiDevice
{
public:
    /** The nine global settings, by the command byte that sets them. */
    enum Setting : unsigned char
    {
        channelIn = SettingCommand::channelIn,
        channelOut = SettingCommand::channelOut,
        audioGateThreshold = SettingCommand::audioGateThreshold,
        keyboardMode = SettingCommand::keyboardMode,
        legato = SettingCommand::legato,
        lfoRetrig = SettingCommand::lfoRetrig,
        velocityCurve = SettingCommand::velocityCurve,
        aftertouchCurve = SettingCommand::aftertouchCurve,
        arpHold = SettingCommand::arpHold
    };

    /** The reboot delay of an instrument that was given none (setRebootDelayMs). */
    static constexpr int defaultRebootDelayMs = InstrumentPower::defaultRebootDelayMs;

    /** normal, rebooting, loader, off (see InstrumentMode). */
    using Mode = InstrumentMode;

    /** What the loader does to the acknowledgement of one data packet (see SimulatedLoader). */
    using AckFault = SimulatedLoader::AckFault;

    /** Plugs itself into the service under the given name. */
    SimulatedZelphoran (VirtualMidiService& service,
                        const juce::String& name = "Zelphoran",
                        VirtualMidiService::Options options = {});
    ~SimulatedZelphoran() override;

    VirtualMidiService::DeviceId getDeviceId() const noexcept { return deviceId; }

    //==============================================================================
    // Identity
    void setIdentityDeviceId (unsigned char id);                 // default 0x01
    void setFamilyCode (unsigned char family1, unsigned char family2); // default 04 00
    void setFirmwareVersion (unsigned char a, unsigned char b, unsigned char c, unsigned char d); // default 1.0.2.1
    /** The version its normal firmware reports now: a completed upload and a restart change it. */
    juce::String getFirmwareVersion() const;
    /** Answers identity requests with this member code instead of its own; -1, -1 for its own. */
    void setMemberCodeOverride (int member1, int member2);

    //==============================================================================
    // Settings
    unsigned char getSetting (Setting setting) const;
    void setSetting (Setting setting, unsigned char value);
    /** Called on the instrument's thread whenever a set frame has been taken, before
        the next message is. Set it before messages arrive. */
    std::function<void (Setting, unsigned char)> onSettingChanged;
    /** Called on the instrument's thread whenever it has answered a get request. Set
        it before messages arrive. */
    std::function<void (Setting, unsigned char)> onSettingRead;

    //==============================================================================
    // Timing and faults of normal operation
    /** Delay before every answer (identity replies, settings, acknowledgements). */
    void setAnswerDelayMs (int ms);
    /** Answers nothing and sends no Active Sensing. */
    void setSilent (bool silent);
    /** Leaves the next n get requests unanswered. */
    void dropNextAnswers (int n);
    /** Never answers the get request with this command byte. */
    void ignoreRequest (unsigned char requestCommand);
    /** Active Sensing period in ms; 0 stops it. Default 100. */
    void setActiveSensingPeriodMs (int ms);

    //==============================================================================
    // Firmware loader
    Mode getMode() const;
    /** Starts in the firmware loader, as an instrument left there by a given-up update. */
    void startInLoader();
    /** Silence between the reboot message and the loader coming up. Default 1000 ms
        (defaultRebootDelayMs). */
    void setRebootDelayMs (int ms);
    /** After the reboot message it never comes back. */
    void setNeverReturnAfterReboot (bool never);
    /** After the end-of-update message, restarts by itself into its normal firmware
        after ms; -1 (the default) waits for restart(). */
    void setAutoRestartAfterUploadMs (int ms);
    /** Waits until every message received so far has been taken (each takes the answer
        delay) and its callback has returned: what a program sent just before it ended
        still reaches the instrument. False if some are still waiting after timeoutMs.
        Not from a callback, which would wait for itself. */
    bool waitUntilMessagesTaken (int timeoutMs) const;
    /** A new firmware brings the settings back to what they are now (its factory
        settings), as a real instrument's may: off by default. */
    void resetSettingsOnNewFirmware (bool reset);
    /** The user restarts the instrument: normal firmware, the new version if an upload completed. */
    void restart();
    /** Called once the firmware of a completed upload runs (after the restart, by itself
        or by restart()), with the data packets received for it (resends included);
        with the lock let go. Set it before messages arrive. */
    std::function<void (int dataPackets)> onFirmwareInstalled;
    /** Unplugs the instrument from the service. It has a power supply of its own and
        goes on where it is: a reboot into the loader ends there. */
    void unplug();
    /** Plugs it in again after unplug(), in whatever mode it is now. Its ports show up
        again where they stood. */
    void plugInAgain();
    /** Switched off and on again (also plugs it in): it comes up in its firmware loader
        when it was there or on its way there (an unfinished update leaves nothing else
        to start), else in its normal firmware. An upload in progress is lost. */
    void powerCycle();
    /** Switched off while plugged in: its ports stay in the lists and it goes silent,
        until powerCycle() switches it on again in the mode that it would have come up in then. */
    void switchOff();

    /** Data packet k (1 for the first) is rejected (status FE) the next n times it comes. */
    void rejectPacket (int k, int times);
    /** The acknowledgement of data packet k suffers this fault once. */
    void setAckFault (int k, AckFault fault);
    /** Unplugged right after data packet k arrived (before acknowledging it). */
    void unplugAfterPacket (int k);
    /** How much later than due a late acknowledgement (AckFault::late) comes. Default 150 ms. */
    void setLateAckDelayMs (int ms);
    /** Forgets every fault set for the loader: rejections, acknowledgement faults,
        unplugging after a packet, the never-ending reboot. */
    void clearLoaderFaults();

    int getRebootCount() const;
    bool isUploadComplete() const;
    /** The image kept by the loader since the last start message. */
    juce::MemoryBlock getUploadedImage() const;
    /** Data packets received (resends included) since the last start message. */
    int getDataPacketsReceived() const;

    /** Every way in which the host broke the loader's protocol so far, one line each:
        a frame of the wrong layout (header value, length, size, checksum), a wrong
        request counter, data or an end without a start, an end before the last packet
        was accepted, a reboot message other than F0 00 20 6B 04 01 00 00 00 F7. The
        loader acts on none of these frames (a damaged checksum is still answered FE). */
    juce::StringArray getProtocolViolations() const;

    /** The same kind of lines for frames that the line damaged on their way (see
        VirtualMidiService::setLineFaults): the loader answers them as it answers any
        frame, but they are not the computer's fault. */
    juce::StringArray getLineDamageSeen() const;

    //==============================================================================
    /** Every message received, in order, each time-stamped with its arrival
        (Time::getMillisecondCounterHiRes). */
    std::vector<juce::MidiMessage> getReceived() const;
    void clearReceived();

    void receivedFromComputer (const juce::MidiMessage& message) override;
    void receivedDamagedFromComputer (const juce::MidiMessage& message) override;

private:
    struct Pending
    {
        double due;
        juce::MidiMessage message;
        bool damaged = false;
    };

    /** A callback that a message calls for, once the lock is let go. */
    struct Tell
    {
        std::function<void (Setting, unsigned char)> SimulatedZelphoran::*callback = nullptr;
        Setting setting {};
        unsigned char value = 0;
    };

    void receive (const juce::MidiMessage& message, bool damaged);
    double step();
    Tell process (const Pending& pending);
    Tell processNormal (const juce::uint8* data, int size, bool damaged);
    void processLoader (const juce::uint8* data, int size, bool damaged);
    void sendIdentityReply();
    void sendAnswer (unsigned char counter, unsigned char command, unsigned char value);
    void send (const juce::MidiMessage& message);
    double runTimers (double now);
    void installNewFirmware();
    void tellFirmwareInstalled (bool installed);

    VirtualMidiService& service;
    VirtualMidiService::DeviceId deviceId;

    mutable juce::CriticalSection lock;
    std::vector<juce::MidiMessage> received;
    std::vector<Pending> inbox;
    std::vector<Pending> outbox;        // late answers, sent when due
    int messagesInHand = 0;             // taken from the inbox, their callbacks not yet returned

    InstrumentPower power;
    SimulatedLoader loader;

    unsigned char identityId = 0x01;
    unsigned char family[2] = { WireFormat::family1, WireFormat::family2 };
    unsigned char version[4] = { 1, 0, 2, 1 };
    int memberOverride[2] = { -1, -1 };
    std::map<unsigned char, unsigned char> settings;
    std::map<unsigned char, unsigned char> factorySettings;   // empty: a new firmware keeps the settings
    bool installPending = false;
    bool firmwareJustInstalled = false;   // installNewFirmware after an upload, not yet told

    int answerDelayMs = 0;
    bool silent = false;
    int answersToDrop = 0;
    std::vector<unsigned char> ignoredRequests;
    int activeSensingPeriodMs = (int) WireFormat::activeSensingIntervalMs;
    double nextActiveSensing = 0;

    std::unique_ptr<TimedWorker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedZelphoran)
};
