// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinMMOutputPort.h"

#include "WinMMReports.h"

#include <set>
#include <vector>

namespace
{
constexpr int openAttempts = 4, busyDeviceWaitMs = 100;
constexpr int closeWaitMs = 1000;
// The wire carries 3125 bytes a second.
constexpr juce::uint32 wireBytesPerSecond = 3125;

/** A SysEx on its way: the bytes and the header that the service holds until it is done. */
struct alignas (8) LongMessage
{
    std::vector<char> bytes;
    WinMM::Header header;
};

/** What the service's reports tell an output: which buffers it has finished, and the close. */
class Reader final
{
public:
    void report (juce::uint32 message, juce::pointer_sized_uint first)
    {
        if (message == WinMM::outClose)
        {
            closed.signal();
            return;
        }
        if (message != WinMM::outDone)
            return;
        {
            const juce::ScopedLock sl (lock);
            finished.insert (reinterpret_cast<const WinMM::Header*> (first));
        }
        done.signal();
    }

    /** Waits until the service has finished this header, or the time is up. */
    bool waitUntilFinished (const WinMM::Header* header, juce::uint32 untilMs)
    {
        for (;;)
        {
            if (takeFinished (header))
                return true;
            const auto now = juce::Time::getMillisecondCounter();
            if ((juce::int32) (untilMs - now) <= 0)
                return false;
            done.wait ((int) (untilMs - now));
        }
    }

    bool takeFinished (const WinMM::Header* header)
    {
        const juce::ScopedLock sl (lock);
        return finished.erase (header) > 0;
    }

    juce::WaitableEvent closed;

private:
    juce::CriticalSection lock;
    std::set<const WinMM::Header*> finished;   // under lock
    juce::WaitableEvent done;
};

using Reports = WinMMReports<Reader>;

class Port final : public MidiOutputPort
{
public:
    Port (WinMM::Api& a, juce::String deviceName) : api (a), name (std::move (deviceName)) {}

    WinMM::Result open (juce::uint32 device)
    {
        instance = Reports::add (reader);
        // A device another program has just let go of can be busy for a moment.
        auto result = WinMM::allocated;
        for (int attempt = 0; attempt < openAttempts && result == WinMM::allocated; ++attempt)
        {
            if (attempt > 0)
                juce::Thread::sleep (busyDeviceWaitMs);
            result = api.outOpen (&handle, device, &Reports::deliver, instance);
        }
        if (result != WinMM::noError)
            handle = nullptr;
        return result;
    }

    ~Port() override
    {
        if (handle != nullptr)
            close();
        Reports::remove (instance);
    }

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (sendLock);
        if (! takeBackStuck (0))
            return false;   // the service still holds a SysEx it never finished

        const auto* data = message.getRawData();
        const int size = message.getRawDataSize();
        if (size <= 0)
            return false;
        if (size > 3 || message.isSysEx())
            return sendLong (data, size);

        juce::uint32 packed = 0;
        for (int i = 0; i < size; ++i)
            packed |= (juce::uint32) data[i] << (8 * i);
        auto result = WinMM::notReady;
        for (int attempt = 0; attempt < 50 && result == WinMM::notReady; ++attempt)
        {
            result = api.outShortMsg (handle, packed);
            if (result == WinMM::notReady)
                juce::Thread::sleep (1);
        }
        return result == WinMM::noError;
    }

    juce::String getName() const override { return name; }

private:
    bool sendLong (const juce::uint8* data, int size)
    {
        auto sending = std::make_unique<LongMessage>();
        sending->bytes.assign (data, data + size);
        sending->header.data = sending->bytes.data();
        sending->header.bufferLength = sending->header.bytesRecorded = (juce::uint32) size;
        if (api.outPrepareHeader (handle, &sending->header) != WinMM::noError)
            return false;

        if (api.outLongMsg (handle, &sending->header) != WinMM::noError)
        {
            api.outUnprepareHeader (handle, &sending->header);
            return false;
        }

        // Twice the wire's time and a grace more, and the device is not taking the bytes.
        const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) WinMMOutputPort::sysexGraceMs
                           + (juce::uint32) size * 2u * 1000u / wireBytesPerSecond;
        if (! reader->waitUntilFinished (&sending->header, limit))
        {
            stuck = std::move (sending);
            return false;
        }
        unprepare (*sending);
        return true;
    }

    /** True when no SysEx is left with the service: the one given up on came back
        within waitMs, or there was none. */
    bool takeBackStuck (int waitMs)
    {
        if (stuck == nullptr)
            return true;
        if (! reader->waitUntilFinished (&stuck->header, juce::Time::getMillisecondCounter() + (juce::uint32) waitMs))
            return false;
        unprepare (*stuck);
        stuck.reset();
        return true;
    }

    void unprepare (LongMessage& message)
    {
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            if (api.outUnprepareHeader (handle, &message.header) != WinMM::stillPlaying)
                return;
            juce::Thread::sleep (2);
        }
    }

    void close()
    {
        const juce::ScopedLock sl (sendLock);
        if (! takeBackStuck (closeWaitMs))
        {
            // The one way to have it back, and to close at all.
            api.outReset (handle);
            if (! takeBackStuck (closeWaitMs))
                stuck.release();   // never handed back: its memory stays the service's
        }
        if (api.outClose (handle) == WinMM::noError)
            reader->closed.wait (closeWaitMs);
    }

    WinMM::Api& api;
    juce::String name;
    WinMM::Handle handle = nullptr;
    std::shared_ptr<Reader> reader = std::make_shared<Reader>();
    juce::pointer_sized_uint instance = 0;

    juce::CriticalSection sendLock;
    std::unique_ptr<LongMessage> stuck;   // under sendLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Port)
};
} // namespace

std::unique_ptr<MidiOutputPort> WinMMOutputPort::open (WinMM::Api& api, juce::uint32 device, const juce::String& name,
                                                       WinMM::Result& failure)
{
    auto port = std::make_unique<Port> (api, name);
    failure = port->open (device);
    if (failure != WinMM::noError)
        return {};
    return port;
}
