#include "HWDetectorMidiCallback.h"

#include <cstdio>

namespace
{
/** Where the message ends: the index of its first F7 after the F0, or its size if it
    has none. Bytes before it are the only ones that belong to the message. */
int endOfSysEx (const juce::uint8* data, int size)
{
    for (int i = 1; i < size; ++i)
        if (data[i] == 0xf7)
            return i;
    return size;
}

constexpr int firstCodeByte = 5;   // manufacturer 5..7, family 8..9, member 10..11
constexpr int memberByte2 = 11;
constexpr int replyEnd = 16;       // the version ends at byte 15
} // namespace

void HWDetector::MidiCallback::handleIncomingMidiMessage (MidiInputPort* source,
                                                          const juce::MidiMessage& message)
{
    if (mAnswered.load (std::memory_order_acquire) || ! message.isSysEx())
        return;

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    if (size <= 4 || data[4] != 0x02)
        return;

    const int end = endOfSysEx (data, size);

    // The codes we look for, compared only as far as the reply holds them. Most makers
    // have a one-byte manufacturer ID, and their 15-byte replies differ from ours within
    // the bytes they have: such a port is given up now instead of being left to time out.
    const unsigned char wanted[] = { 0x00, 0x20, 0x6b, mFamily1, mFamily2, mMember1, mMember2 };
    bool differs = false;
    for (int i = firstCodeByte; i < end && i < firstCodeByte + (int) sizeof (wanted); ++i)
        differs = differs || data[i] != wanted[i - firstCodeByte];

    // Every byte there is agrees with ours, but the version is missing: too short to
    // tell who sent it, so it is not taken as an answer at all.
    if (! differs && end < replyEnd)
        return;

    if (end > memberByte2)
    {
        if (diagnosticLines.load (std::memory_order_relaxed))
            std::printf ("Device family member2 : %i !\n", (int) data[memberByte2]);
        std::fflush (stdout);
    }

    if (! differs)
    {
        mSoftRev1 = data[12];
        mSoftRev2 = data[13];
        mSoftRev3 = data[14];
        mSoftRev4 = data[15];
        mReplySource.store (source, std::memory_order_relaxed);
        mReplyDeviceId.store (data[2], std::memory_order_relaxed);
    }
    else
    {
        mReplyDeviceId.store (0xff, std::memory_order_relaxed);
    }

    mAnswered.store (true, std::memory_order_release);
}
