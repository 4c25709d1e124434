#include "OtherMakerDevice.h"

OtherMakerDevice::OtherMakerDevice (VirtualMidiService& s, const juce::String& name)
    : service (s), deviceId (service.plugIn (name, this))
{
}

OtherMakerDevice::~OtherMakerDevice()
{
    service.unplug (deviceId);
}

void OtherMakerDevice::receivedFromComputer (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    if (message.isSysEx() && message.getRawDataSize() >= 6 && data[1] == 0x7e && data[3] == 0x06 && data[4] == 0x01)
    {
        // A keyboard controller: manufacturer 00 01 5F, family 19 00, member 22 00.
        const unsigned char reply[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x02, 0x00, 0x01, 0x5f, 0x19, 0x00,
                                        0x22, 0x00, 0x01, 0x03, 0x00, 0x00, 0xf7 };
        service.sendToComputer (deviceId, juce::MidiMessage (reply, (int) sizeof (reply)));
    }
}
