// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysexData.h"

#include "SysexPacking.h"

#include <cstring>

// Holds one received message in a fixed buffer and unpacks its payload on request. Call fill
// first, because DecodeData checks its bounds against the length stored there.
bool SysexData::fill (const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();
    if (size < 0 || size > SysexBuilder::maxFrameLength)
    {
        mFrameLength = 0;
        return false;
    }

    std::memcpy (mFrame, message.getRawData(), (size_t) size);
    mFrameLength = size;
    return true;
}

int SysexData::DecodeData (unsigned char* out, int& length, int checksumPosition, int packedLength)
{
    // Clearing before the bounds check means a refused frame leaves zeros in out, not old data.
    if (length > 0)
        std::memset (out, 0, (size_t) length);

    if (checksumPosition < 0 || packedLength < 0
        || checksumPosition + 1 + packedLength > mFrameLength)
        return -1;

    return SysexDataRebiteur (mFrame + checksumPosition + 1, length, packedLength,
                              out, mFrame[checksumPosition]);
}
