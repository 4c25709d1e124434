// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiOutputPort.h"
#include "protocol/SysexBuilder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

/**
    Uploads a firmware image to the instrument's firmware loader, on a thread of its
    own ("LPC23XX updater").

    Stop and wait: a start message, then the image in data packets of at most 28
    bytes (7-bit packed), each sent when the previous message was acknowledged with
    its request counter, a rejected packet sent again unchanged, and finally the
    end-of-update message, which is not answered.

    The upload never waits for ever: it is given up when no matching
    acknowledgement came for the acknowledgement time-out (10 s), when the same
    message was rejected 16 times in a row, when a message could not be sent (the
    instrument's port is gone), or when abandon() is called. An acknowledgement
    with a status this program does not know sends nothing and the wait goes on, as
    the loader's protocol has it; if nothing else comes, the time-out tells it apart
    from silence (GetFailure). No message is ever sent again unless the instrument
    asked for it with a rejection. A given-up upload leaves the instrument in its
    loader, where the next update finds it.
*/
class LPC23XXUpdater final : private juce::Thread
{
public:
    static constexpr int packetSize = 28;
    static constexpr int maxRejectionsInARow = 16;
    static constexpr int defaultAckTimeoutMs = 10000;
    static constexpr int rebootWaitMs = 5000;

    LPC23XXUpdater();
    ~LPC23XXUpdater() override;

    /** Starts uploading what is left of stream through output; false, sending nothing,
        while an upload runs or when the stream does not know its length (or stands
        past its end). Both stay the caller's and must live until IsUpdating() has
        turned false. A stream that gives fewer bytes than it declared makes the
        upload be given up. Call on the message thread. */
    bool StartUpdate (MidiOutputPort* output, juce::InputStream* stream);

    /** True from StartUpdate until the upload has ended, completed or given up. */
    bool IsUpdating() const noexcept;

    /** The part of the data packets sent, 0 to 1; 1 while no upload runs. */
    double GetProgression() const noexcept;

    /** Takes an acknowledgement (command byte 04); called on the MIDI input thread. */
    void AckReceived (const juce::MidiMessage& message);

    /** Reads message as the acknowledgement of the message sent with expectedCounter:
        true with its status, or false when it is none (too short for its command byte
        or longer than a frame, another counter, a declared payload over 28 bytes). A
        payload length of 0 reads as FD; a packed length that does not fit the declared
        one as 00; a wrong checksum still gives its first decoded byte. Reads no byte
        past the message's end. */
    static bool readAcknowledgement (const juce::MidiMessage& message, int expectedCounter, juce::uint8& status);

    /** Sends the reboot-into-update-mode message, then blocks the calling thread for
        5 seconds while the instrument restarts; false at once, without the wait, when
        the port is null or the message could not be sent (the instrument's port is gone). */
    bool Reboot (MidiOutputPort* output);

    /** The first half of Reboot: the message alone, without the wait; false when the
        port is null or the message could not be sent. */
    bool SendReboot (MidiOutputPort* output);

    /** The second half: blocks the calling thread for the restart's wait (5 s), less if
        the program is being ended. */
    static void waitForRestart();

    /** True when the last upload ended with its end-of-update message. */
    bool HasCompleted() const noexcept;

    /** Why the last upload was given up, for the person to be told what to do next. */
    struct Failure
    {
        enum class Cause
        {
            none,            // not given up: completed, or still running
            rejected,        // the same message refused maxRejectionsInARow times in a row
            unknownStatus,   // only answers with a status this program does not know, then silence
            noAnswer,        // no acknowledgement within the time-out
            portGone,        // a message could not be sent: the instrument's port is gone
            imageShort,      // the firmware stream ended before its declared length
            abandoned        // abandon(): the person cancelled, or the program is ending
        };

        Cause cause = Cause::none;
        /** The message that was not acknowledged (or could not be sent): 0 for the start
            message, k for data packet k (counted from 1), packets + 1 for the end. */
        juce::int64 packet = 0;
        /** The data packets in the image. */
        juce::int64 packets = 0;
        /** rejected: how many times in a row; unknownStatus: how many such answers. */
        int times = 0;
        /** rejected and unknownStatus: the status of the last such answer. */
        juce::uint8 status = 0;
    };

    /** Why the last upload was given up; Cause::none while it runs and after it completed.
        Read once IsUpdating() has turned false. */
    Failure GetFailure() const noexcept;

    /** Gives the running upload up and returns once the worker has stopped, so that
        the port and the stream may then go. Does nothing while no upload runs. */
    void abandon();

    /** How long the worker waits for a matching acknowledgement before giving up.
        Tests shorten it; 0 or less restores the default. */
    static void setAckTimeoutMs (int ms) noexcept;
    static int getAckTimeoutMs() noexcept { return ackTimeoutMs.load (std::memory_order_relaxed); }

    /** How long Reboot blocks while the instrument restarts. Tests shorten it; 0 or
        less restores the default. */
    static void setRebootWaitMs (int ms) noexcept;
    static int getRebootWaitMs() noexcept { return rebootWait.load (std::memory_order_relaxed); }

private:
    void run() override;
    void HandleAck();
    void SendNextPacket();
    void ResendLastPacket();
    void SendEndOfUpdateMsg();
    void SendStartMsg();
    bool send (const SysexBuilder& frame);
    void giveUp (Failure::Cause cause);
    void stopWorker();
    void wakeWorker();
    void sleepUntilWoken (int timeoutMs);

    juce::InputStream* mStream = nullptr;
    MidiOutputPort* mMidiOutput = nullptr;
    std::unique_ptr<SysexBuilder> mLastPacket;
    std::atomic<bool> mUpdating { false };
    std::atomic<bool> mAckReceived { false };
    std::atomic<juce::uint8> mAckStatus { 0 };
    std::atomic<juce::int64> mPacketsLeft { -1 };
    std::atomic<juce::int64> mPacketsTotal { 0 };
    std::atomic<int> mExpectedCounter { 0 };
    // The counter of the acknowledgement in mAckStatus: a late duplicate of the
    // previous acknowledgement, taken just before the next packet went out, must not
    // count for that packet.
    std::atomic<int> mAckCounter { -1 };

    // Worker-side bookkeeping of the give-up rules.
    std::atomic<bool> mCompleted { false };
    juce::uint32 mLastSendTime = 0;
    int mRejectionsInARow = 0;
    int mUnknownAnswers = 0;           // answers with an unknown status to the outstanding message
    juce::uint8 mLastRejectStatus = 0, mLastUnknownStatus = 0;
    Failure mFailure;                  // written by the worker before mUpdating turns false
    juce::int64 mOutstanding = 0;      // the message last sent: 0 start, k data packet k, total + 1 end
    juce::int64 mBytesLeft = 0;

    // The worker's wake-up. JUCE's own thread event notifies while it still holds its
    // mutex, so the worker it wakes first sleeps on that mutex: about 10 us more per
    // packet, measured by bench_upload against a bare loop.
    std::mutex mWakeLock;
    std::condition_variable mWakeCondition;
    bool mWoken = false; // guarded by mWakeLock

    static std::atomic<int> ackTimeoutMs;
    static std::atomic<int> rebootWait;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LPC23XXUpdater)
};
