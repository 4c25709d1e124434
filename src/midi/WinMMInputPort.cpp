// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinMMInputPort.h"

#include "SysexAssembler.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <map>

namespace
{
class Port;

/** The ports open now, with their devices' handles. The service may report to a port
    after it was closed (a report it had queued before): such a report finds no port
    here, and is dropped. Held while a report is read, so that a port is not deleted
    under it. */
struct LivePorts
{
    juce::CriticalSection lock;
    std::map<const Port*, HMIDIIN> ports;
};

LivePorts& livePorts()
{
    static LivePorts live;
    return live;
}

class Port final : public MidiInputPort,
                   private SysexAssembler::Listener
{
public:
    Port (juce::String deviceName, MidiInputPortCallback* cb) : name (std::move (deviceName)), callback (cb) {}

    bool open (UINT device)
    {
        if (midiInOpen (&handle, device, (DWORD_PTR) &Port::serviceCallback, (DWORD_PTR) this, CALLBACK_FUNCTION)
            != MMSYSERR_NOERROR)
        {
            handle = nullptr;
            return false;
        }
        {
            auto& live = livePorts();
            const juce::ScopedLock sl (live.lock);
            live.ports[this] = handle;
        }
        const juce::ScopedLock sl (lock);
        for (auto& b : buffers)
        {
            b.header.lpData = b.data;
            b.header.dwBufferLength = sizeof (b.data);
            if (midiInPrepareHeader (handle, &b.header, sizeof (MIDIHDR)) != MMSYSERR_NOERROR)
                return false;
            b.prepared = true;
            queue (b);
        }
        return true;
    }

    ~Port() override
    {
        if (handle == nullptr)
            return;
        {
            auto& live = livePorts();
            const juce::ScopedLock sl (live.lock);
            live.ports.erase (this);
        }
        {
            const juce::ScopedLock sl (lock);
            running = false;
            closing = true;
        }
        midiInStop (handle);
        midiInReset (handle);   // every buffer comes back, and is not queued again
        for (auto& b : buffers)
            if (b.prepared)
                midiInUnprepareHeader (handle, &b.header, sizeof (MIDIHDR));
        midiInClose (handle);
    }

    void start() override
    {
        {
            const juce::ScopedLock sl (lock);
            running = true;
        }
        midiInStart (handle);
    }

    void stop() override
    {
        {
            // Waits for a report being read: afterwards none reaches the callback.
            const juce::ScopedLock sl (lock);
            running = false;
        }
        midiInStop (handle);
    }

    juce::String getName() const override { return name; }

private:
    struct Buffer
    {
        MIDIHDR header {};
        char data[WinMMInputPort::bufferSize];
        bool prepared = false;
    };

    static void CALLBACK serviceCallback (HMIDIIN device, UINT message, DWORD_PTR instance, DWORD_PTR first, DWORD_PTR)
    {
        auto& live = livePorts();
        const juce::ScopedLock sl (live.lock);
        auto* port = reinterpret_cast<Port*> (instance);
        const auto found = live.ports.find (port);
        if (found != live.ports.end() && found->second == device)
            port->report (message, first);
    }

    void report (UINT message, DWORD_PTR first)
    {
        const juce::ScopedLock sl (lock);
        const double time = juce::Time::getMillisecondCounterHiRes() * 0.001;

        if (message == MIM_DATA || message == MIM_MOREDATA)
        {
            if (running)
            {
                const juce::uint8 bytes[3] { (juce::uint8) (first & 0xff), (juce::uint8) ((first >> 8) & 0xff),
                                             (juce::uint8) ((first >> 16) & 0xff) };
                assembler.pushShortMessage (bytes, 3, time);
            }
            return;
        }
        if (message != MIM_LONGDATA && message != MIM_LONGERROR)
            return;   // an open or close report, or a short message the service found invalid

        const auto* header = reinterpret_cast<const MIDIHDR*> (first);
        const auto buffer = std::find_if (buffers.begin(), buffers.end(), [header] (const Buffer& b) { return &b.header == header; });
        if (buffer == buffers.end() || closing)
            return;

        if (running)
        {
            const auto recorded = (int) std::min (buffer->header.dwBytesRecorded, buffer->header.dwBufferLength);
            assembler.pushSysexBytes (reinterpret_cast<const juce::uint8*> (buffer->data), recorded, time);
            if (message == MIM_LONGERROR || &*buffer == lossAfter)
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
        else if (tail != nullptr && lossAfter == nullptr && (tail->header.dwFlags & MHDR_INQUEUE) == 0)
        {
            lossAfter = tail;
        }
    }

    void queue (Buffer& b)
    {
        b.header.dwBytesRecorded = 0;
        if (midiInAddBuffer (handle, &b.header, sizeof (MIDIHDR)) == MMSYSERR_NOERROR)
            lastQueued = &b;
    }

    void message (const juce::MidiMessage& m) override { callback->handleIncomingMidiMessage (this, m); }
    void cutSysex (int bytesReceived) override { callback->handleCutSysex (this, bytesReceived); }

    juce::String name;
    MidiInputPortCallback* callback;
    HMIDIIN handle = nullptr;
    juce::CriticalSection lock;
    std::array<Buffer, WinMMInputPort::numBuffers> buffers;
    const Buffer* lastQueued = nullptr;
    const Buffer* lossAfter = nullptr;
    SysexAssembler assembler { *this };
    bool running = false, closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Port)
};
} // namespace

std::unique_ptr<MidiInputPort> WinMMInputPort::open (const juce::String& name, int index, MidiInputPortCallback* callback)
{
    if (callback == nullptr)
        return {};
    const auto count = midiInGetNumDevs();
    UINT device = (UINT) index;
    for (UINT i = 0; i < count; ++i)
    {
        MIDIINCAPSW caps {};
        if (midiInGetDevCapsW (i, &caps, sizeof (caps)) == MMSYSERR_NOERROR
            && juce::String (caps.szPname) == name)
        {
            device = i;
            break;
        }
    }
    if (device >= count)
        return {};
    auto port = std::make_unique<Port> (name, callback);
    if (! port->open (device))
        return {};
    return port;
}
