// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/VirtualMidiService.h"

#include <atomic>
#include <vector>

/**
    A MIDI device of another maker on the virtual service: it answers Identity
    Requests with its own manufacturer, family and member codes, and nothing else.

    Most makers have a one-byte manufacturer ID, and their Identity Reply is then
    15 bytes long; a few have a three-byte one (00 xx xx), with a 17-byte reply as
    the Zelphoran's.
*/
class OtherMakerDevice final : public VirtualMidiDevice
{
public:
    enum class ManufacturerId
    {
        threeBytes,    // 00 01 5F: F0 7E 7F 06 02 00 01 5F 19 00 22 00 01 03 00 00 F7
        oneByte        // 47:       F0 7E 7F 06 02 47 31 00 19 00 01 00 02 00 F7
    };

    OtherMakerDevice (VirtualMidiService& service, const juce::String& name,
                      ManufacturerId id = ManufacturerId::threeBytes);
    ~OtherMakerDevice() override;

    void receivedFromComputer (const juce::MidiMessage& message) override;

    /** The arrival times (Time::getMillisecondCounterHiRes) of the Identity Requests
        it was sent. */
    std::vector<double> getIdentityRequestTimes() const;

private:
    VirtualMidiService& service;
    const ManufacturerId manufacturer;

    mutable juce::CriticalSection lock;
    std::vector<double> requestTimes;
    std::atomic<VirtualMidiService::DeviceId> deviceId { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OtherMakerDevice)
};
