// SPDX-License-Identifier: GPL-3.0-or-later
#include "OtherMakerDevice.h"

#include "protocol/WireFormat.h"

namespace
{
// The two keyboard controllers' manufacturer IDs, family, member and version codes.
constexpr unsigned char threeByteMaker[] = { 0x00, 0x01, 0x5f };
constexpr unsigned char threeByteFamily[] = { 0x19, 0x00 }, threeByteMember[] = { 0x22, 0x00 };
constexpr unsigned char threeByteVersion[] = { 0x01, 0x03, 0x00, 0x00 };

constexpr unsigned char oneByteMaker = 0x47;
constexpr unsigned char oneByteFamily[] = { 0x31, 0x00 }, oneByteMember[] = { 0x19, 0x00 };
constexpr unsigned char oneByteVersion[] = { 0x01, 0x00, 0x02, 0x00 };
} // namespace

OtherMakerDevice::OtherMakerDevice (VirtualMidiService& s, const juce::String& name, ManufacturerId id)
    : service (s), manufacturer (id)
{
    // Last, once every member exists: a request may come before plugIn has returned
    // (its reply then goes nowhere, as from a device that is still starting up).
    deviceId = service.plugIn (name, this);
}

OtherMakerDevice::~OtherMakerDevice()
{
    service.unplugAndForget (deviceId);
}

std::vector<double> OtherMakerDevice::getIdentityRequestTimes() const
{
    const juce::ScopedLock sl (lock);
    return requestTimes;
}

void OtherMakerDevice::receivedFromComputer (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    if (! (message.isSysEx() && WireFormat::isIdentityRequest (data, message.getRawDataSize())))
        return;

    {
        const juce::ScopedLock sl (lock);
        requestTimes.push_back (juce::Time::getMillisecondCounterHiRes());
    }

    using namespace WireFormat;

    if (manufacturer == ManufacturerId::oneByte)
    {
        // A keyboard controller: manufacturer 47, family 31 00, member 19 00, version 01 00 02 00.
        const unsigned char reply[] = { sysexStart, universalNonRealTime, allDevices, generalInformation, identityReply,
                                        oneByteMaker, oneByteFamily[0], oneByteFamily[1],
                                        oneByteMember[0], oneByteMember[1],
                                        oneByteVersion[0], oneByteVersion[1], oneByteVersion[2], oneByteVersion[3],
                                        sysexEnd };
        service.sendToComputer (deviceId, juce::MidiMessage (reply, (int) sizeof (reply)));
        return;
    }

    // A keyboard controller: manufacturer 00 01 5F, family 19 00, member 22 00, version 01 03 00 00.
    const unsigned char reply[] = { sysexStart, universalNonRealTime, allDevices, generalInformation, identityReply,
                                    threeByteMaker[0], threeByteMaker[1], threeByteMaker[2],
                                    threeByteFamily[0], threeByteFamily[1], threeByteMember[0], threeByteMember[1],
                                    threeByteVersion[0], threeByteVersion[1], threeByteVersion[2], threeByteVersion[3],
                                    sysexEnd };
    service.sendToComputer (deviceId, juce::MidiMessage (reply, (int) sizeof (reply)));
}
