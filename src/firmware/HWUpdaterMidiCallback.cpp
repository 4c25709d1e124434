#include "HWUpdaterMidiCallback.h"

void HWUpdater::MidiCallback::handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message)
{
    constexpr int commandByte = 8;
    constexpr juce::uint8 commandAcknowledge = 0x04;

    if (message.getRawDataSize() > commandByte && message.getRawData()[commandByte] == commandAcknowledge)
        mUpdater.AckReceived (message);
}
