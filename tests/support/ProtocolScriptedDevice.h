// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/VirtualMidiService.h"

#include <functional>
#include <memory>
#include <vector>

/**
    A device on the virtual service whose answers a test writes: for each message it
    receives, a script gives the messages to send back and when. It keeps everything
    it received, each stamped with its arrival time (getMillisecondCounterHiRes).
*/
class ProtocolScriptedDevice final : public VirtualMidiDevice
{
public:
    struct Reply
    {
        juce::MidiMessage message;
        int delayMs = 0;
    };

    using Script = std::function<std::vector<Reply> (const juce::MidiMessage& received)>;

    ProtocolScriptedDevice (VirtualMidiService& service, const juce::String& name,
                            VirtualMidiService::Options options = {});
    ~ProtocolScriptedDevice() override;

    void setScript (Script script);

    /** Replies go out through another device's input (default: this device's own). */
    void setReplyDevice (VirtualMidiService::DeviceId device);

    VirtualMidiService::DeviceId getDeviceId() const noexcept { return deviceId; }

    std::vector<juce::MidiMessage> getReceived() const;

    /** How many received messages are exactly these bytes. */
    int countReceived (const std::vector<unsigned char>& bytes) const;

    void receivedFromComputer (const juce::MidiMessage& message) override;

private:
    class Sender;

    VirtualMidiService& service;
    VirtualMidiService::DeviceId deviceId;

    mutable juce::CriticalSection lock;
    Script script;
    VirtualMidiService::DeviceId replyDevice;
    std::vector<juce::MidiMessage> received;
    std::unique_ptr<Sender> sender;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProtocolScriptedDevice)
};
