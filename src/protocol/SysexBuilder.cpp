// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysexBuilder.h"

#include "SysexPacking.h"
#include "WireFormat.h"

#include <cstring>

// Assembles outgoing frames in a fixed buffer inside the object. Both build and buildAnswer check
// the payload first and then hand over to write, which lays down the header, the plain or packed
// payload and the closing F7. They differ in the counter: build takes the shared one and advances
// it, while buildAnswer uses its caller's.
int SysexBuilder::static_request_counter = 0;

SysexBuilder::SysexBuilder (unsigned char command, void* payload, unsigned char length,
                            unsigned char headerValue, bool packed)
    : mFrameLength (0)
{
    build (command, payload, length, WireFormat::frameByte4, headerValue, packed);
}

void SysexBuilder::build (unsigned char command, void* payload, unsigned char length,
                          unsigned char byte4, unsigned char byte5, bool packed)
{
    mFrameLength = 0;
    // Refusing before the counter is read keeps a failed build from using up a number. A null
    // payload is accepted only with length 0.
    if (length > (packed ? maxPackedPayload : maxPlainPayload) || (length > 0 && payload == nullptr))
        return;

    const int counter = static_request_counter;
    static_request_counter = (counter + 1) % WireFormat::requestCounterRange;
    write ((unsigned char) counter, command, payload, length, byte4, byte5, packed);
}

void SysexBuilder::buildAnswer (unsigned char counter, unsigned char command, const void* payload,
                                unsigned char length, bool packed)
{
    mFrameLength = 0;
    if (length > (packed ? maxPackedPayload : maxPlainPayload) || (length > 0 && payload == nullptr))
        return;

    write (counter, command, payload, length, WireFormat::frameByte4, WireFormat::headerValue, packed);
}

void SysexBuilder::write (unsigned char counter, unsigned char command, const void* payload, unsigned char length,
                          unsigned char byte4, unsigned char byte5, bool packed)
{
    using namespace WireFormat;
    const unsigned char header[] = { sysexStart, manufacturer[0], manufacturer[1], manufacturer[2],
                                     byte4, byte5, counter, length, command };
    static_assert (sizeof (header) == payloadPosition, "the header ends where the payload starts");
    std::memcpy (mFrame, header, sizeof (header));
    mFrameLength = (int) sizeof (header);

    if (packed)
    {
        // The room goes in as 48 - 11 = 37 and comes back as the packed size. The callers' limit
        // of 28 bytes packs to 32, which fits; 29 would need 40.
        int room = maxFrameLength - packedFrameOverhead;
        SysexDataDebiteur (static_cast<const unsigned char*> (payload), length,
                           mFrame + packedPosition, &room, mFrame + checksumPosition);
        // The extra one is the checksum byte: 28 payload bytes give 9 + 32 + 1 = 42, and F7 makes
        // 43.
        mFrameLength += room + 1;
    }
    else if (length > 0)
    {
        std::memcpy (mFrame + mFrameLength, payload, length);
        mFrameLength += length;
    }

    mFrame[mFrameLength++] = sysexEnd;
}

juce::MidiMessage SysexBuilder::toMidiMessage() const
{
    return juce::MidiMessage (mFrame, mFrameLength, 0.0);
}
