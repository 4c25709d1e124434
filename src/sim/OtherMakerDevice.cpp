#include "OtherMakerDevice.h"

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
    if (! (message.isSysEx() && message.getRawDataSize() >= 6 && data[1] == 0x7e && data[3] == 0x06 && data[4] == 0x01))
        return;

    {
        const juce::ScopedLock sl (lock);
        requestTimes.push_back (juce::Time::getMillisecondCounterHiRes());
    }

    if (manufacturer == ManufacturerId::oneByte)
    {
        // A keyboard controller: manufacturer 47, family 31 00, member 19 00, version 01 00 02 00.
        const unsigned char reply[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x02, 0x47, 0x31, 0x00, 0x19, 0x00,
                                        0x01, 0x00, 0x02, 0x00, 0xf7 };
        service.sendToComputer (deviceId, juce::MidiMessage (reply, (int) sizeof (reply)));
        return;
    }

    // A keyboard controller: manufacturer 00 01 5F, family 19 00, member 22 00.
    const unsigned char reply[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x02, 0x00, 0x01, 0x5f, 0x19, 0x00,
                                    0x22, 0x00, 0x01, 0x03, 0x00, 0x00, 0xf7 };
    service.sendToComputer (deviceId, juce::MidiMessage (reply, (int) sizeof (reply)));
}
