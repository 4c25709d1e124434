// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWDetectorMidiCallback.h"

#include "WireFormat.h"
#include "IdentityReply.h"

#include <cstdio>

// Sorts incoming SysEx messages while a search waits, and publishes the outcome through atomics. A
// match stores the version, the input and the device ID, a refused reply stores 0xff as the ID.
// Either one sets mAnswered, after which messages are dropped until tryOutput clears the flag for
// the next port.
void HWDetector::MidiCallback::handleIncomingMidiMessage (MidiInputPort* source,
                                                          const juce::MidiMessage& message)
{
    if (mAnswered.load (std::memory_order_acquire) || ! message.isSysEx())
        return;

    const auto reply = IdentityReply::read (message.getRawData(), message.getRawDataSize(), mFamily1, mFamily2,
                                            mMember1, mMember2);

    // mAnswered stays clear here, so unrelated SysEx traffic does not end the wait.
    if (reply.kind == IdentityReply::Kind::notAReply || reply.kind == IdentityReply::Kind::incomplete)
        return;

    if (reply.memberByte2 >= 0)
    {
        if (diagnosticLines.load (std::memory_order_relaxed))
            std::printf ("Device family member2 : %i !\n", reply.memberByte2);
        std::fflush (stdout);
    }

    if (reply.kind == IdentityReply::Kind::match)
    {
        keepFirmwareVersion (reply.version);
        mReplySource.store (source, std::memory_order_relaxed);
        mReplyDeviceId.store (reply.deviceId, std::memory_order_relaxed);
    }
    else
    {
        mReplyDeviceId.store (0xff, std::memory_order_relaxed);

        // Reads the same bytes again with the loader's member code, to tell a waiting loader from
        // a foreign device.
        if (mMember2 == WireFormat::firmwareMember2
            && IdentityReply::read (message.getRawData(), message.getRawDataSize(), mFamily1, mFamily2,
                                    WireFormat::member1, WireFormat::loaderMember2).kind
                   == IdentityReply::Kind::match)
            mLoaderAnswered = true;
    }

    // Must stay last: this release pairs with the acquire load in tryOutput and makes the relaxed
    // stores and the plain version bytes above visible there.
    mAnswered.store (true, std::memory_order_release);
}
