// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdentityReply.h"

#include "WireFormat.h"

namespace
{
/** Where the message ends: the index of its first F7 after the F0, or its size if it
    has none. Bytes before it are the only ones that belong to the message. */
int endOfSysEx (const juce::uint8* data, int size)
{
    for (int i = 1; i < size; ++i)
        if (data[i] == WireFormat::sysexEnd)
            return i;
    return size;
}

constexpr int firstCodeByte = 5;   // manufacturer 5..7, family 8..9, member 10..11
constexpr int memberByteIndex = 11;
constexpr int replyEnd = 16;       // the version ends at byte 15
} // namespace

IdentityReply IdentityReply::read (const juce::uint8* data, int size, unsigned char family1, unsigned char family2,
                                   unsigned char member1, unsigned char member2)
{
    IdentityReply reply;

    // F0 7E dd 06 02: a General Information Identity Reply.
    if (data == nullptr || size <= 4 || data[0] != WireFormat::sysexStart || data[4] != WireFormat::identityReply)
        return reply;

    const int end = endOfSysEx (data, size);

    // The codes we look for, compared only as far as the reply holds them. Most makers
    // have a one-byte manufacturer ID, and their 15-byte replies differ from ours within
    // the bytes they have: such a port is given up at once instead of being left to time out.
    const unsigned char wanted[] = { WireFormat::manufacturer[0], WireFormat::manufacturer[1],
                                     WireFormat::manufacturer[2], family1, family2, member1, member2 };
    bool differs = false;
    for (int i = firstCodeByte; i < end && i < firstCodeByte + (int) sizeof (wanted); ++i)
        differs = differs || data[i] != wanted[i - firstCodeByte];

    if (end > memberByteIndex)
        reply.memberByte2 = data[memberByteIndex];

    // Every byte there is agrees with ours, but the version is missing: too short to
    // tell who sent it, so it is not taken as an answer at all.
    if (! differs && end < replyEnd)
    {
        reply.kind = Kind::incomplete;
        return reply;
    }

    if (differs)
    {
        reply.kind = Kind::other;
        return reply;
    }

    reply.kind = Kind::match;
    reply.deviceId = data[2];
    reply.version = FirmwareVersion::fromBytes (data + 12);
    return reply;
}
