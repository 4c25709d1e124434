// SPDX-License-Identifier: GPL-3.0-or-later
#include "LPC23XXUpdater.h"

#include "platform/QuitRequest.h"

#include "protocol/SysexData.h"
#include "protocol/WireFormat.h"

namespace
{
using WireFormat::headerValue;
namespace Loader = WireFormat::Loader;

constexpr int maxWaitStepMs = 200;
}

std::atomic<int> LPC23XXUpdater::ackTimeoutMs { LPC23XXUpdater::defaultAckTimeoutMs };
std::atomic<int> LPC23XXUpdater::rebootWait { LPC23XXUpdater::rebootWaitMs };

LPC23XXUpdater::LPC23XXUpdater() : juce::Thread ("LPC23XX updater")
{
}

LPC23XXUpdater::~LPC23XXUpdater()
{
    // The thread base's destructor would come too late: the members are gone by then.
    stopWorker();
}

void LPC23XXUpdater::setAckTimeoutMs (int ms) noexcept
{
    ackTimeoutMs = ms > 0 ? ms : defaultAckTimeoutMs;
}

void LPC23XXUpdater::setRebootWaitMs (int ms) noexcept
{
    rebootWait = ms > 0 ? ms : rebootWaitMs;
}

bool LPC23XXUpdater::StartUpdate (MidiOutputPort* output, juce::InputStream* stream)
{
    if (mUpdating.load (std::memory_order_acquire) || output == nullptr || stream == nullptr)
        return false;

    // Complete means every byte of the declared length sent and acknowledged: a stream
    // that cannot say how long it is, or stands past its end, has no such length.
    const auto total = stream->getTotalLength();
    const auto position = stream->getPosition();
    if (total < 0 || position < 0 || position > total)
        return false;

    // The worker of the last upload has cleared mUpdating but may not have returned
    // yet; a thread that still runs cannot be started again.
    waitForThreadToExit (-1);

    mStream = stream;
    mMidiOutput = output;

    const auto n = (juce::uint64) (total - position);
    const auto packets = (juce::int64) (n / packetSize + (n % packetSize != 0 ? 1 : 0));
    mPacketsTotal = packets;
    mPacketsLeft = packets;
    mBytesLeft = (juce::int64) n;

    mExpectedCounter = 0;
    mAckStatus = 0;
    mAckReceived = false;
    mCompleted = false;
    mRejectionsInARow = 0;
    mUnknownAnswers = 0;
    mFailure = {};
    mLastSendTime = juce::Time::getMillisecondCounter();

    // Set before the start message goes out, so that an instant answer is not dropped.
    mUpdating.store (true, std::memory_order_release);
    SendStartMsg();

    // Priority 5 of the old integer scale is JUCE 7's normal priority.
    startThread (juce::Thread::Priority::normal);
    return true;
}

bool LPC23XXUpdater::IsUpdating() const noexcept
{
    return mUpdating.load (std::memory_order_acquire);
}

bool LPC23XXUpdater::HasCompleted() const noexcept
{
    return mCompleted.load (std::memory_order_acquire);
}

LPC23XXUpdater::Failure LPC23XXUpdater::GetFailure() const noexcept
{
    if (IsUpdating())
        return {};
    return mFailure;
}

double LPC23XXUpdater::GetProgression() const noexcept
{
    if (! IsUpdating())
        return 1.0;

    const auto total = mPacketsTotal.load (std::memory_order_relaxed);
    const auto left = mPacketsLeft.load (std::memory_order_relaxed);

    // An empty image has no packets to count: nothing is done until it has ended.
    if (total <= 0)
        return 0.0;

    return juce::jlimit (0.0, 1.0, (double) (total - left) / (double) total);
}

void LPC23XXUpdater::AckReceived (const juce::MidiMessage& message)
{
    if (! mUpdating.load (std::memory_order_acquire))
        return;

    const int expected = mExpectedCounter.load (std::memory_order_acquire);
    juce::uint8 status = 0;
    if (! readAcknowledgement (message, expected, status))
        return;

    mAckStatus.store (status, std::memory_order_relaxed);
    mAckCounter.store (expected, std::memory_order_relaxed);
    mAckReceived.store (true, std::memory_order_release);
    wakeWorker();
}

bool LPC23XXUpdater::readAcknowledgement (const juce::MidiMessage& message, int expectedCounter, juce::uint8& status)
{
    // Anything longer than a frame, or too short to hold the counter, the length and
    // the command, cannot be an acknowledgement.
    SysexData data;
    using namespace WireFormat;
    if (! data.fill (message) || data.mFrameLength <= commandPosition)
        return false;

    if (data.mFrame[counterPosition] != expectedCounter)
        return false;

    int length = data.mFrame[lengthPosition];
    if (length > packetSize)
        return false;

    status = Loader::acceptedEmpty;
    if (length != 0)
    {
        // The decoder's result is not consulted: a packed length that does not fit
        // leaves the cleared buffer (status 00), a bad checksum still gives its byte.
        unsigned char decoded[packetSize];
        data.DecodeData (decoded, length, checksumPosition, data.mFrameLength - packedFrameOverhead);
        status = decoded[0];
    }
    return true;
}

bool LPC23XXUpdater::Reboot (MidiOutputPort* output)
{
    // Nothing to wait for when the message did not leave: the instrument is gone.
    if (! SendReboot (output))
        return false;
    waitForRestart();
    return true;
}

bool LPC23XXUpdater::SendReboot (MidiOutputPort* output)
{
    if (output == nullptr)
        return false;

    SysexBuilder::static_request_counter = 0;
    const SysexBuilder frame (Loader::reboot, nullptr, 0, headerValue, false);
    return output->sendMessageNow (frame.toMidiMessage());
}

void LPC23XXUpdater::waitForRestart()
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) rebootWait.load();
    // A program that is being ended (an interrupt at the terminal) stops waiting: the
    // instrument goes on into its loader, where the next update finds it.
    for (auto now = juce::Time::getMillisecondCounter(); (juce::int32) (end - now) > 0 && ! QuitRequest::isPending();
         now = juce::Time::getMillisecondCounter())
        juce::Thread::sleep ((int) juce::jmin ((juce::uint32) 50, end - now));
}

void LPC23XXUpdater::abandon()
{
    if (isThreadRunning())
        stopWorker();
}

void LPC23XXUpdater::stopWorker()
{
    // The worker sleeps on its own wake-up, which the thread's exit signal does not end.
    signalThreadShouldExit();
    wakeWorker();
    stopThread (-1);
}

void LPC23XXUpdater::wakeWorker()
{
    {
        const std::lock_guard<std::mutex> guard (mWakeLock);
        mWoken = true;
    }
    // Notified once the lock is free: a worker woken while the lock is still held
    // would first have to sleep on the lock again.
    mWakeCondition.notify_one();
}

void LPC23XXUpdater::sleepUntilWoken (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (mWakeLock);
    mWakeCondition.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return mWoken; });
    mWoken = false;
}

void LPC23XXUpdater::run()
{
    while (! threadShouldExit() && mPacketsLeft.load (std::memory_order_relaxed) >= 0)
    {
        if (mAckReceived.load (std::memory_order_acquire))
        {
            HandleAck();
            continue;
        }

        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - mLastSendTime);
        const auto timeout = ackTimeoutMs.load (std::memory_order_relaxed);
        if (elapsed >= timeout)
        {
            giveUp (mUnknownAnswers > 0 ? Failure::Cause::unknownStatus : Failure::Cause::noAnswer);
            break;
        }

        sleepUntilWoken (juce::jmin (maxWaitStepMs, timeout - elapsed));
    }

    // Asked to exit in the middle: the person gave the upload up, or the program ends.
    if (! mCompleted.load (std::memory_order_relaxed) && mFailure.cause == Failure::Cause::none)
        giveUp (Failure::Cause::abandoned);

    mLastPacket.reset();
    mUpdating.store (false, std::memory_order_release);
}

void LPC23XXUpdater::HandleAck()
{
    // Cleared before the status is read, so an acknowledgement written after this
    // point is seen as a new one.
    mAckReceived.store (false, std::memory_order_release);
    const auto status = mAckStatus.load (std::memory_order_relaxed);

    if (mAckCounter.load (std::memory_order_relaxed) != mExpectedCounter.load (std::memory_order_relaxed))
        return;

    if (status == Loader::accepted || status == Loader::acceptedEmpty)
    {
        mRejectionsInARow = 0;
        mUnknownAnswers = 0;
        if (mPacketsLeft.load (std::memory_order_relaxed) > 0)
            SendNextPacket();
        else
            SendEndOfUpdateMsg();
    }
    else if (status == Loader::rejected || status == Loader::rejectedToo)
    {
        mLastRejectStatus = status;
        mUnknownAnswers = 0;
        if (++mRejectionsInARow >= maxRejectionsInARow)
            giveUp (Failure::Cause::rejected);
        else
            ResendLastPacket();
    }
    else
    {
        // A status this program does not know: nothing is sent, the wait goes on; the
        // time-out then says what came rather than calling it silence.
        mLastUnknownStatus = status;
        ++mUnknownAnswers;
    }
}

void LPC23XXUpdater::SendNextPacket()
{
    mOutstanding = mPacketsTotal.load (std::memory_order_relaxed) - mPacketsLeft.load (std::memory_order_relaxed) + 1;

    // Every packet but the last is full; a stream may hand its bytes over in pieces.
    const int length = (int) juce::jmin ((juce::int64) packetSize, mBytesLeft);
    unsigned char buffer[packetSize];
    int got = 0;
    while (got < length)
    {
        const int n = mStream->read (buffer + got, length - got);
        if (n <= 0)
            break;
        got += n;
    }

    // The stream ended before its declared length: the image cannot be sent whole,
    // and a shorter one must never be called complete.
    if (length <= 0 || got != length)
    {
        giveUp (Failure::Cause::imageShort);
        return;
    }

    mBytesLeft -= length;

    mExpectedCounter.store (SysexBuilder::static_request_counter, std::memory_order_release);
    mLastPacket.reset();
    mLastPacket = std::make_unique<SysexBuilder> (Loader::data, buffer, (unsigned char) length, headerValue, true);
    if (send (*mLastPacket))
        mPacketsLeft.fetch_sub (1, std::memory_order_relaxed);
}

void LPC23XXUpdater::ResendLastPacket()
{
    if (mLastPacket != nullptr)
        send (*mLastPacket);
    else
        SendStartMsg();
}

void LPC23XXUpdater::SendEndOfUpdateMsg()
{
    mOutstanding = mPacketsTotal.load (std::memory_order_relaxed) + 1;
    mExpectedCounter.store (SysexBuilder::static_request_counter, std::memory_order_release);
    mLastPacket.reset();

    const SysexBuilder frame (Loader::end, nullptr, 0, headerValue, false);
    if (! send (frame))
        return;
    mCompleted.store (true, std::memory_order_release);
    mPacketsLeft.fetch_sub (1, std::memory_order_relaxed);
}

void LPC23XXUpdater::SendStartMsg()
{
    // The start message always carries counter 0, the first time and when it is
    // sent again after a rejection.
    SysexBuilder::static_request_counter = 0;
    mExpectedCounter.store (0, std::memory_order_release);
    mOutstanding = 0;
    const SysexBuilder frame (Loader::start, nullptr, 0, headerValue, false);
    send (frame);
}

bool LPC23XXUpdater::send (const SysexBuilder& frame)
{
    mLastSendTime = juce::Time::getMillisecondCounter();
    if (mMidiOutput->sendMessageNow (frame.toMidiMessage()))
        return true;

    // The instrument's port is gone: no acknowledgement can come, the upload is over.
    giveUp (Failure::Cause::portGone);
    return false;
}

void LPC23XXUpdater::giveUp (Failure::Cause cause)
{
    if (mFailure.cause == Failure::Cause::none)
    {
        mFailure.cause = cause;
        mFailure.packets = mPacketsTotal.load (std::memory_order_relaxed);
        mFailure.packet = mOutstanding;
        if (cause == Failure::Cause::rejected)
        {
            mFailure.times = mRejectionsInARow;
            mFailure.status = mLastRejectStatus;
        }
        else if (cause == Failure::Cause::unknownStatus)
        {
            mFailure.times = mUnknownAnswers;
            mFailure.status = mLastUnknownStatus;
        }
    }
    mPacketsLeft.store (-1, std::memory_order_relaxed);
}
