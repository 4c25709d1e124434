// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinMMInputPort.h"

#include "SysexAssembler.h"
#include "WinMMReports.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int closeReportWaitMs = 1000;

/** What a report reads: the device's buffers and what is being joined. It lives as long
    as the port, or as a report that found it before the port went. */
class Reader final : private SysexAssembler::Listener
{
public:
    Reader (WinMM::Api& a, MidiInputPortCallback* cb) : api (a), callback (cb) {}

    /** The port that messages come from, for the callback. */
    MidiInputPort* source = nullptr;

    WinMM::Api& api;
    WinMM::Handle handle = nullptr;

    juce::CriticalSection lock;
    bool running = false, closing = false;   // under lock
    juce::WaitableEvent closed;              // the service's close report came

    struct alignas (8) Buffer
    {
        WinMM::Header header;
        char data[WinMMInputPort::bufferSize];
        bool prepared = false;
    };
    std::array<Buffer, WinMMInputPort::numBuffers> buffers;

    /** One report of the service, on its thread. */
    void report (juce::uint32 message, juce::pointer_sized_uint first)
    {
        if (message == WinMM::inClose)
        {
            closed.signal();
            return;
        }

        const juce::ScopedLock sl (lock);
        if (closing)
            return;   // the buffers are coming back: nothing in them is read any more
        const double time = juce::Time::getMillisecondCounterHiRes() * 0.001;

        if (message == WinMM::inData || message == WinMM::inMoreData)
        {
            if (running)
            {
                const juce::uint8 bytes[3] { (juce::uint8) (first & 0xff), (juce::uint8) ((first >> 8) & 0xff),
                                             (juce::uint8) ((first >> 16) & 0xff) };
                assembler.pushShortMessage (bytes, 3, time);
            }
            return;
        }
        if (message != WinMM::inLongData && message != WinMM::inLongError)
            return;   // the open report, or a short message the service found invalid

        const auto* header = reinterpret_cast<const WinMM::Header*> (first);
        const auto buffer = std::find_if (buffers.begin(), buffers.end(), [header] (const Buffer& b) { return &b.header == header; });
        if (buffer == buffers.end())
            return;

        if (running)
        {
            // Copied out: the header's fields are packed as WinMM packs them.
            const juce::uint32 bytesRecorded = buffer->header.bytesRecorded, length = buffer->header.bufferLength;
            const auto recorded = (int) std::min (bytesRecorded, length);
            assembler.pushSysexBytes (reinterpret_cast<const juce::uint8*> (buffer->data), recorded, time);
            if (message == WinMM::inLongError || &*buffer == lossAfter)
                assembler.lost();
        }
        if (&*buffer == lossAfter)
            lossAfter = nullptr;

        // The service fills the buffers in the order they were queued, and when it has
        // none left it drops what comes and says nothing. Once the last one queued before
        // this one is full, it had none for a moment: whether before this one was queued
        // again cannot be told, so it is taken as a loss after that buffer's bytes.
        const auto* tail = lastQueued;
        queue (*buffer);
        if (tail == &*buffer)
        {
            if (running)
                assembler.lost();   // its bytes are in already
        }
        else if (tail != nullptr && lossAfter == nullptr && (tail->header.flags & WinMM::headerInQueue) == 0)
        {
            lossAfter = tail;
        }
    }

    /** Hands a buffer to the service: at the open, and once its bytes are read. */
    WinMM::Result queue (Buffer& b)
    {
        b.header.bytesRecorded = 0;
        const auto result = api.inAddBuffer (handle, &b.header);
        if (result == WinMM::noError)
            lastQueued = &b;
        return result;
    }

private:
    void message (const juce::MidiMessage& m) override { callback->handleIncomingMidiMessage (source, m); }
    void cutSysex (int bytesReceived) override { callback->handleCutSysex (source, bytesReceived); }

    MidiInputPortCallback* callback;
    const Buffer* lastQueued = nullptr;   // under lock
    const Buffer* lossAfter = nullptr;    // under lock
    SysexAssembler assembler { *this };   // under lock

    JUCE_DECLARE_NON_COPYABLE (Reader)
};

using Reports = WinMMReports<Reader>;

class Port final : public MidiInputPort
{
public:
    Port (WinMM::Api& api, juce::String deviceName, MidiInputPortCallback* callback)
        : name (std::move (deviceName)), reader (std::make_shared<Reader> (api, callback))
    {
        reader->source = this;
    }

    WinMM::Result open (juce::uint32 device)
    {
        instance = Reports::add (reader);
        auto& api = reader->api;
        const auto opened = api.inOpen (&reader->handle, device, &Reports::deliver, instance);
        if (opened != WinMM::noError)
        {
            reader->handle = nullptr;
            return opened;
        }

        const juce::ScopedLock sl (reader->lock);
        for (auto& b : reader->buffers)
        {
            b.header.data = b.data;
            b.header.bufferLength = sizeof (b.data);
            if (const auto result = api.inPrepareHeader (reader->handle, &b.header); result != WinMM::noError)
                return result;
            b.prepared = true;
            if (const auto result = reader->queue (b); result != WinMM::noError)
                return result;
        }
        return WinMM::noError;
    }

    ~Port() override
    {
        if (reader->handle != nullptr)
            close();
        Reports::remove (instance);
    }

    void start() override
    {
        {
            const juce::ScopedLock sl (reader->lock);
            reader->running = true;
        }
        reader->api.inStart (reader->handle);
    }

    void stop() override
    {
        {
            // Waits for a report being read: afterwards none reaches the callback.
            const juce::ScopedLock sl (reader->lock);
            reader->running = false;
        }
        reader->api.inStop (reader->handle);
    }

    juce::String getName() const override { return name; }

private:
    /** Stop, take every buffer back, close, and wait for the service's close report:
        only then may the buffers' memory go. */
    void close()
    {
        auto& api = reader->api;
        {
            const juce::ScopedLock sl (reader->lock);
            reader->running = false;
            reader->closing = true;
        }
        api.inStop (reader->handle);
        api.inReset (reader->handle);   // every buffer comes back, and is not queued again

        bool allBack = true;
        for (auto& b : reader->buffers)
            if (b.prepared && api.inUnprepareHeader (reader->handle, &b.header) != WinMM::noError)
                allBack = false;

        if (api.inClose (reader->handle) == WinMM::noError)
            reader->closed.wait (closeReportWaitMs);
        else
            allBack = false;

        // A buffer the service did not give back may still be written: its memory is
        // never handed to anything else.
        if (! allBack)
            new std::shared_ptr<Reader> (reader);
    }

    juce::String name;
    std::shared_ptr<Reader> reader;
    juce::pointer_sized_uint instance = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Port)
};

} // namespace

std::unique_ptr<MidiInputPort> WinMMInputPort::open (WinMM::Api& api, juce::uint32 device, const juce::String& name,
                                                     MidiInputPortCallback* callback, WinMM::Result& failure)
{
    failure = WinMM::invalidParam;
    if (callback == nullptr)
        return {};
    auto port = std::make_unique<Port> (api, name, callback);
    failure = port->open (device);
    if (failure != WinMM::noError)
        return {};
    return port;
}
