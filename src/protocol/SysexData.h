// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SysexBuilder.h"

/** A frame as it arrived from the instrument, copied in by its receiver. */
class SysexData
{
public:
    /** Copies a message of at most maxFrameLength bytes; false (and an empty record)
        for a longer one, which cannot be a frame of the instrument. */
    bool fill (const juce::MidiMessage& message) noexcept;

    /** Zero-fills length bytes at out, then unpacks the packed bytes that follow the
        checksum at frame byte checksumPosition. Returns the unpacker's result, or -1
        when the packed bytes would lie outside the received frame. */
    int DecodeData (unsigned char* out, int& length, int checksumPosition, int packedLength);

    int mFrameLength = 0;
    unsigned char mFrame[SysexBuilder::maxFrameLength] = {};
};
