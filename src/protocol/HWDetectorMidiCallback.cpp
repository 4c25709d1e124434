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

    // A reply cut short holds neither the codes nor the version: not a reply at all.
    if (endOfSysEx (data, size) < 16)
        return;

    std::printf ("Device family member2 : %i !\n", (int) data[11]);
    std::fflush (stdout);

    const bool ours = data[5] == 0x00 && data[6] == 0x20 && data[7] == 0x6b
                      && data[8] == mFamily1 && data[9] == mFamily2
                      && data[10] == mMember1 && data[11] == mMember2;

    if (ours)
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
