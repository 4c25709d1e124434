// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Byte helpers shared by the protocol tests. */
namespace ProtocolBytes
{
using Bytes = std::vector<unsigned char>;

inline Bytes of (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

inline juce::MidiMessage message (const Bytes& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size(), 0.0);
}

inline const Bytes identityRequest { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };

/** The Zelphoran's Identity Reply: family 04 00, version 1.0.2.1 unless told otherwise. */
inline Bytes identityReply (unsigned char deviceId = 0x01, unsigned char member1 = 0x01,
                            unsigned char member2 = 0x01, Bytes version = { 1, 0, 2, 1 })
{
    return { 0xf0, 0x7e, deviceId, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00, member1, member2,
             version[0], version[1], version[2], version[3], 0xf7 };
}

/** A frame as the instrument sends it: F0 00 20 6B 04 01 counter length command payload F7. */
inline Bytes frame (unsigned char command, Bytes payload, unsigned char counter = 0x00)
{
    Bytes bytes { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, counter, (unsigned char) payload.size(), command };
    bytes.insert (bytes.end(), payload.begin(), payload.end());
    bytes.push_back (0xf7);
    return bytes;
}

inline bool isIdentityRequest (const juce::MidiMessage& m)
{
    return of (m) == identityRequest;
}
} // namespace ProtocolBytes
