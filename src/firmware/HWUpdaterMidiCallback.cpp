// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWUpdaterMidiCallback.h"

#include "protocol/WireFormat.h"

// Filters on the command byte alone, after a length check that keeps short messages from being
// read past their end.
void HWUpdater::MidiCallback::handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message)
{
    using WireFormat::commandPosition;

    if (message.getRawDataSize() > commandPosition
        && message.getRawData()[commandPosition] == WireFormat::Loader::acknowledge)
        mUpdater.AckReceived (message);
}
