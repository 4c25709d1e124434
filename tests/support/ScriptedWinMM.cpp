// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedWinMM.h"

#include <cstring>
#include <set>

//==============================================================================
/** The thread that reports, as a driver's does: in order, never under the service's lock. */
class ScriptedWinMM::ReportThread final : public juce::Thread
{
public:
    // The queue and its flags are built before this body runs, so the thread finds them ready.
    ReportThread() : juce::Thread ("scripted WinMM reports") { startThread(); }
    // run() checks for the exit before it takes a report, so those still queued are dropped.
    ~ReportThread() override { stopThread (4000); }

    // Queues a copy and returns without calling the client, which is why callers may hold the
    // service's lock here.
    void post (const Report& report)
    {
        {
            const juce::ScopedLock sl (lock);
            queue.push_back (report);
        }
        notify();
    }

    // Keeps run() from taking further reports, or lets it go on; a callback already under way is
    // not interrupted. The notify ends the thread's wait early on release.
    void hold (bool h)
    {
        {
            const juce::ScopedLock sl (lock);
            held = h;
        }
        notify();
    }

    // Polls until nothing is queued and no callback is running, and gives false when the time runs
    // out. With reports held and some queued, it times out unless another thread releases them.
    bool waitUntilEmpty (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            {
                const juce::ScopedLock sl (lock);
                // An empty queue alone is not enough: the last report leaves it before its
                // callback has run.
                if (queue.empty() && ! delivering)
                    return true;
            }
            // Checked after the queue, so a timeout of 0 still looks once.
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::Thread::sleep (2);
        }
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            Report next {};
            {
                const juce::ScopedLock sl (lock);
                if (! held && ! queue.empty())
                {
                    next = queue.front();
                    queue.pop_front();
                    // Set under the same lock as the pop, so waitUntilEmpty() cannot find the
                    // queue empty with this report not yet marked as under way.
                    delivering = true;
                }
            }
            // Can be read without the lock because this thread is the sole writer.
            if (! delivering)
            {
                wait (20);
                continue;
            }
            // Called outside the lock, so other threads can go on posting, and the callback can
            // use the service, while it runs.
            next.callback (next.device, next.message, next.instance, next.first, 0);
            const juce::ScopedLock sl (lock);
            delivering = false;
        }
    }

private:
    juce::CriticalSection lock;
    std::deque<Report> queue;   // under lock
    bool held = false;          // under lock
    bool delivering = false;    // under lock; written by the thread alone
};

//==============================================================================
class ScriptedWinMM::InDevice final : public MidiInputPortCallback
{
public:
    InDevice (ScriptedWinMM& o, WinMM::Callback cb, juce::pointer_sized_uint i) : owner (o), callback (cb), instance (i) {}

    // The handle a client holds is this object's address, which findIn() looks for.
    Report reportOf (juce::uint32 message, juce::pointer_sized_uint first) const
    {
        return { callback, (WinMM::Handle) this, message, instance, first };
    }

    /** A message from the device: what the driver makes of it. */
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        std::vector<Report> toPost;
        {
            // Guards the buffers and flags against the client's calls on other threads, such as
            // inAddBuffer() and inReset().
            const juce::ScopedLock sl (owner.lock);
            // Whatever arrives before inStart(), or after inStop(), inReset() or inClose(), is
            // dropped here.
            if (closed || ! started || (message.isActiveSense() && owner.filtersActiveSensing))
                return;

            const auto* data = message.getRawData();
            const auto size = (size_t) message.getRawDataSize();
            if (! message.isSysEx())
            {
                // The first byte goes lowest, as WinMM packs short messages: 90 3C 64 becomes
                // 0x643C90.
                juce::uint32 packed = 0;
                for (size_t i = 0; i < size && i < 3; ++i)
                    packed |= (juce::uint32) data[i] << (8 * i);
                toPost.push_back (reportOf (WinMM::inData, packed));
            }
            else
            {
                takeSysexBytes (data, size, toPost);
            }
            // Kept for inClose(), which can post them again. A message that finished no buffer
            // leaves the earlier set in place.
            if (! toPost.empty())
                lastReports = toPost;
            // Posted before the buffers can be seen taken: a test that sees them gone
            // and then waits for the reports finds them queued.
            for (auto& r : toPost)
                owner.post (r);
        }
    }

    /** SysEx bytes into the queued buffers in order; what finds none is lost. */
    void takeSysexBytes (const juce::uint8* data, size_t size, std::vector<Report>& toPost)
    {
        // One message may need several buffers. With two of 8 bytes queued, a 12-byte SysEx fills
        // the first with 8, then puts 4 into the second, which its F7 finishes: two reports.
        for (size_t at = 0; at < size && ! queue.empty();)
        {
            auto* header = queue.front();
            // Bytes recorded by an earlier call count, so a SysEx that comes in pieces goes on in
            // the same buffer.
            const auto room = (size_t) (header->bufferLength - header->bytesRecorded);
            const auto n = std::min (room, size - at);
            std::memcpy (header->data + header->bytesRecorded, data + at, n);
            header->bytesRecorded += (juce::uint32) n;
            at += n;
            // A buffer goes back when it is full or when the last byte copied ends the SysEx. The
            // test for full comes first: a buffer without room is finished before data[at - 1] is
            // read with nothing copied.
            if (header->bytesRecorded == header->bufferLength || data[at - 1] == 0xf7)
            {
                queue.pop_front();
                // With the in-queue flag cleared, inAddBuffer() and inUnprepareHeader() accept the
                // header again.
                header->flags = (header->flags & ~WinMM::headerInQueue) | WinMM::headerDone;
                toPost.push_back (reportOf (WinMM::inLongData, (juce::pointer_sized_uint) header));
            }
        }
    }

    ScriptedWinMM& owner;
    WinMM::Callback callback;
    juce::pointer_sized_uint instance;
    // Moved out by inClose(), so null once the device is closed.
    std::unique_ptr<MidiInputPort> port;
    std::deque<WinMM::Header*> queue;   // under owner.lock
    std::vector<Report> lastReports;    // under owner.lock
    // Counts only while inputPrepareFailsFrom is above 0, and includes the calls that were made to
    // fail.
    int prepareCalls = 0;               // under owner.lock
    juce::uint32 index = 0;
    // inClose() sets `closed` instead of removing the device, so its address cannot turn up as a
    // new handle while late reports still carry it.
    bool started = false, closed = false;
};

// One opened output, whose address is the client's handle. It listens to nothing itself: its
// reports come from the client's own calls and from finishStalledMessages().
struct ScriptedWinMM::OutDevice
{
    Report reportOf (juce::uint32 message, juce::pointer_sized_uint first) const
    {
        return { callback, (WinMM::Handle) this, message, instance, first };
    }

    WinMM::Callback callback;
    juce::pointer_sized_uint instance;
    std::unique_ptr<MidiOutputPort> port;
    std::vector<WinMM::Header*> unfinished;   // taken, never finished (the device stalled)
    // Filled by outPrepareHeader() and emptied by outUnprepareHeader(); being a set, it counts a
    // header prepared twice once.
    std::set<WinMM::Header*> prepared;
    bool closed = false;
};

//==============================================================================
ScriptedWinMM::ScriptedWinMM (VirtualMidiService& d) : devices (d), reports (std::make_unique<ReportThread>()) {}

ScriptedWinMM::~ScriptedWinMM()
{
    reports.reset();
    // Devices closed by the client gave their port away in inClose() and are passed over.
    for (auto& in : inDevices)
        if (in->port != nullptr)
        {
            in->port->stop();
            in->port.reset();
        }
}

// The name is matched as inputName() and outputName() give it, so it must be cut to 31 characters
// here too. It applies to inputs and outputs alike, and noError lets the device open again.
void ScriptedWinMM::setOpenResult (const juce::String& name, WinMM::Result result)
{
    const juce::ScopedLock sl (lock);
    openResults[name] = result;
}

// Counted from 1 for each device: with 3, the first two prepare calls succeed, and the third and
// later ones return `result`. A count of 0 turns this off.
void ScriptedWinMM::failInputPrepareFrom (int buffer, WinMM::Result result)
{
    const juce::ScopedLock sl (lock);
    inputPrepareFailsFrom = buffer;
    inputPrepareFailure = result;
}

// Close reports are not held back, since they go through deliverNow().
void ScriptedWinMM::holdReports (bool hold) { reports->hold (hold); }

bool ScriptedWinMM::waitUntilReportsDelivered (int timeoutMs) { return reports->waitUntilEmpty (timeoutMs); }

void ScriptedWinMM::finishStalledMessages()
{
    // Held throughout, so a long message sent meanwhile either is in `unfinished` already or finds
    // the stall over and goes straight out.
    const juce::ScopedLock sl (lock);
    outputStalled = false;
    for (auto& out : outDevices)
    {
        // A closed output has none of these, because outClose() refuses while any is left; the
        // port used below is therefore still there.
        for (auto* header : out->unfinished)
        {
            out->port->sendMessageNow (juce::MidiMessage (header->data, (int) header->bufferLength));
            header->flags = (header->flags & ~WinMM::headerInQueue) | WinMM::headerDone;
            post (out->reportOf (WinMM::outDone, (juce::pointer_sized_uint) header));
        }
        out->unfinished.clear();
    }
}

void ScriptedWinMM::post (const Report& report) { reports->post (report); }
// Runs the callback on the calling thread and past the queue, so it can overtake reports still
// waiting there.
void ScriptedWinMM::deliverNow (const Report& report) { report.callback (report.device, report.message, report.instance, report.first, 0); }

int ScriptedWinMM::getOpenInputs() const
{
    const juce::ScopedLock sl (lock);
    // Closed devices stay in the list, hence the test.
    return (int) std::count_if (inDevices.begin(), inDevices.end(), [] (auto& d) { return ! d->closed; });
}

int ScriptedWinMM::getOpenOutputs() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (outDevices.begin(), outDevices.end(), [] (auto& d) { return ! d->closed; });
}

// Hands over the bytes as they are, without the sorting in handleIncomingMidiMessage(), so a test
// can split a SysEx anywhere. Each started opening of this input gets them, and lastReports does
// not change.
void ScriptedWinMM::receiveSysexBytes (int inputIndex, const std::vector<juce::uint8>& bytes)
{
    std::vector<Report> toPost;
    const juce::ScopedLock sl (lock);
    for (auto& in : inDevices)
        if (! in->closed && in->started && in->index == (juce::uint32) inputIndex)
            in->takeSysexBytes (bytes.data(), bytes.size(), toPost);
    for (auto& r : toPost)
        post (r);
}

// Closed outputs count too, so a header that was not unprepared before the close still shows up.
int ScriptedWinMM::getOutputHeadersPrepared() const
{
    const juce::ScopedLock sl (lock);
    size_t n = 0;
    for (auto& d : outDevices)
        n += d->prepared.size();
    return (int) n;
}

// Adds the input buffers waiting for SysEx to the output messages held by a stall. Closed devices
// add nothing, as both close calls refuse while any are left.
int ScriptedWinMM::getBuffersStillQueued() const
{
    const juce::ScopedLock sl (lock);
    size_t n = 0;
    for (auto& d : inDevices)
        n += d->queue.size();
    for (auto& d : outDevices)
        n += d->unfinished.size();
    return (int) n;
}

// The caller holds the lock, under which setOpenResult() writes the map.
WinMM::Result ScriptedWinMM::openResultFor (const juce::String& name)
{
    const auto found = openResults.find (name);
    return found != openResults.end() ? found->second : WinMM::noError;
}

// Called with the lock held. The handle is compared but not followed, so a null, closed or foreign
// one gives nullptr, which the callers answer with invalidHandle.
ScriptedWinMM::InDevice* ScriptedWinMM::findIn (WinMM::Handle device)
{
    for (auto& d : inDevices)
        if (d.get() == device && ! d->closed)
            return d.get();
    return nullptr;
}

// The same rules as findIn(), for outputs.
ScriptedWinMM::OutDevice* ScriptedWinMM::findOut (WinMM::Handle device)
{
    for (auto& d : outDevices)
        if (d.get() == device && ! d->closed)
            return d.get();
    return nullptr;
}

//==============================================================================
juce::uint32 ScriptedWinMM::numInputs() { return (juce::uint32) devices.getInputDeviceNames().size(); }
juce::uint32 ScriptedWinMM::numOutputs() { return (juce::uint32) devices.getOutputDeviceNames().size(); }

WinMM::Result ScriptedWinMM::inputName (juce::uint32 device, juce::String& name)
{
    const auto names = devices.getInputDeviceNames();
    if (device >= (juce::uint32) names.size())
        return WinMM::badDeviceId;
    // WinMM's name field has 32 characters, one of them the terminator. Names that differ only
    // after the 31st character come out the same.
    name = names[(int) device].substring (0, 31);
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::outputName (juce::uint32 device, juce::String& name)
{
    const auto names = devices.getOutputDeviceNames();
    if (device >= (juce::uint32) names.size())
        return WinMM::badDeviceId;
    name = names[(int) device].substring (0, 31);
    return WinMM::noError;
}

// Built from the index, so devices whose shortened names are equal still differ here: device 2
// gives \\?\scripted#in#2.
juce::String ScriptedWinMM::inputInterface (juce::uint32 device) { return "\\\\?\\scripted#in#" + juce::String (device); }
juce::String ScriptedWinMM::outputInterface (juce::uint32 device) { return "\\\\?\\scripted#out#" + juce::String (device); }

//==============================================================================
WinMM::Result ScriptedWinMM::inOpen (WinMM::Handle* device, juce::uint32 index, WinMM::Callback callback,
                                     juce::pointer_sized_uint instance)
{
    *device = nullptr;
    juce::String name;
    // The lookup also checks the index, before anything is created.
    if (inputName (index, name) != WinMM::noError)
        return WinMM::badDeviceId;

    // Made before the port, which needs it as its callback.
    auto in = std::make_unique<InDevice> (*this, callback, instance);
    in->index = index;
    {
        const juce::ScopedLock sl (lock);
        // A scripted refusal comes before the port is opened, so there is nothing to undo.
        if (const auto result = openResultFor (name); result != WinMM::noError)
            return result;
    }
    // Opened without the lock, which the port's callback takes as well.
    in->port = devices.openInput ((int) index, in.get());
    if (in->port == nullptr)
        return WinMM::noDevice;
    in->port->start();   // the driver listens; the port hears only once started

    const juce::ScopedLock sl (lock);
    *device = in.get();
    // Posted under the lock that also covers the listing below: a callback that uses the handle at
    // once waits, then finds the device.
    post (in->reportOf (WinMM::inOpen, 0));
    inDevices.push_back (std::move (in));
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::inPrepareHeader (WinMM::Handle device, WinMM::Header* header)
{
    const juce::ScopedLock sl (lock);
    auto* in = findIn (device);
    if (in == nullptr)
        return WinMM::invalidHandle;
    if (header == nullptr || header->data == nullptr)
        return WinMM::invalidParam;
    if (inputPrepareFailsFrom > 0 && ++in->prepareCalls >= inputPrepareFailsFrom)
        return inputPrepareFailure;
    // Marks left from an earlier use are cleared, so a header starts out neither done nor queued.
    header->flags = (header->flags | WinMM::headerPrepared) & ~(WinMM::headerDone | WinMM::headerInQueue);
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::inUnprepareHeader (WinMM::Handle device, WinMM::Header* header)
{
    const juce::ScopedLock sl (lock);
    if (findIn (device) == nullptr)
        return WinMM::invalidHandle;
    // The client must first get the buffer back, filled or through inReset().
    if ((header->flags & WinMM::headerInQueue) != 0)
        return WinMM::stillPlaying;
    header->flags &= ~WinMM::headerPrepared;
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::inAddBuffer (WinMM::Handle device, WinMM::Header* header)
{
    const juce::ScopedLock sl (lock);
    auto* in = findIn (device);
    if (in == nullptr)
        return WinMM::invalidHandle;
    if ((header->flags & WinMM::headerInQueue) != 0)
        return WinMM::stillPlaying;
    // The order a client must keep: prepare, add, get back by a report, then add again or
    // unprepare.
    if ((header->flags & WinMM::headerPrepared) == 0)
        return WinMM::unprepared;
    header->flags = (header->flags & ~WinMM::headerDone) | WinMM::headerInQueue;
    // A reused buffer is filled from its start again.
    header->bytesRecorded = 0;
    in->queue.push_back (header);
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::inStart (WinMM::Handle device)
{
    const juce::ScopedLock sl (lock);
    auto* in = findIn (device);
    if (in == nullptr)
        return WinMM::invalidHandle;
    // The port has been listening since inOpen(); this only lets what it hears through.
    in->started = true;
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::inStop (WinMM::Handle device)
{
    const juce::ScopedLock sl (lock);
    auto* in = findIn (device);
    if (in == nullptr)
        return WinMM::invalidHandle;
    // Queued buffers stay where they are, part-filled ones included; inReset() is what returns
    // them.
    in->started = false;
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::inReset (WinMM::Handle device)
{
    const juce::ScopedLock sl (lock);
    auto* in = findIn (device);
    if (in == nullptr)
        return WinMM::invalidHandle;
    in->started = false;
    // Every buffer back, each with its own report, as the driver returns them.
    for (auto* header : in->queue)
    {
        // bytesRecorded is left alone: 0 for an unused buffer, or the bytes so far of a SysEx that
        // had not ended.
        header->flags = (header->flags & ~WinMM::headerInQueue) | WinMM::headerDone;
        post (in->reportOf (WinMM::inLongData, (juce::pointer_sized_uint) header));
    }
    in->queue.clear();
    return WinMM::noError;
}

// Works in two steps: under the lock it marks the device closed and takes out what it still needs,
// then without the lock it ends the port and calls the client.
WinMM::Result ScriptedWinMM::inClose (WinMM::Handle device)
{
    std::unique_ptr<MidiInputPort> port;
    Report closeReport {};
    std::vector<Report> again;
    {
        const juce::ScopedLock sl (lock);
        auto* in = findIn (device);
        if (in == nullptr)
            return WinMM::invalidHandle;
        // inReset() has to come first when buffers are queued, or the client would not get them
        // back.
        if (! in->queue.empty())
            return WinMM::stillPlaying;
        in->closed = true;
        port = std::move (in->port);
        closeReport = in->reportOf (WinMM::inClose, 0);
        if (repeatsReportsAfterClose)
            again = in->lastReports;
    }
    // Done after the lock is released, as a message on its way in may need that lock to finish.
    port->stop();
    port.reset();
    // Delivered directly, so the client has had its close report by the time this returns.
    deliverNow (closeReport);
    // Empty unless repeatsReportsAfterClose is set; then the client gets reports again for a
    // device it has already closed.
    for (auto& r : again)
        post (r);
    return WinMM::noError;
}

//==============================================================================
WinMM::Result ScriptedWinMM::outOpen (WinMM::Handle* device, juce::uint32 index, WinMM::Callback callback,
                                      juce::pointer_sized_uint instance)
{
    *device = nullptr;
    juce::String name;
    if (outputName (index, name) != WinMM::noError)
        return WinMM::badDeviceId;

    auto out = std::make_unique<OutDevice>();
    out->callback = callback;
    out->instance = instance;
    {
        const juce::ScopedLock sl (lock);
        if (const auto result = openResultFor (name); result != WinMM::noError)
            return result;
    }
    out->port = devices.openOutput ((int) index);
    if (out->port == nullptr)
        return WinMM::noDevice;

    const juce::ScopedLock sl (lock);
    *device = out.get();
    // As in inOpen(), the lock keeps a callback from looking up the handle before the device is
    // listed.
    post (out->reportOf (WinMM::outOpen, 0));
    outDevices.push_back (std::move (out));
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::outShortMsg (WinMM::Handle device, juce::uint32 message)
{
    MidiOutputPort* port = nullptr;
    {
        const juce::ScopedLock sl (lock);
        auto* out = findOut (device);
        if (out == nullptr)
            return WinMM::invalidHandle;
        // A stalled output refuses short messages, whereas outLongMsg() accepts long ones and
        // leaves them unfinished.
        if (outputStalled)
            return WinMM::noDevice;
        port = out->port.get();
    }
    // Unpacks with the lowest byte first: 0x643C90 gives 90 3C 64.
    const juce::uint8 bytes[3] { (juce::uint8) (message & 0xff), (juce::uint8) ((message >> 8) & 0xff),
                                 (juce::uint8) ((message >> 16) & 0xff) };
    // The status byte sets the length, so a program change (C0) goes out as two bytes and the
    // unused third is left off.
    const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]);
    return port->sendMessageNow (juce::MidiMessage (bytes, length)) ? WinMM::noError : WinMM::noDevice;
}

WinMM::Result ScriptedWinMM::outPrepareHeader (WinMM::Handle device, WinMM::Header* header)
{
    const juce::ScopedLock sl (lock);
    auto* out = findOut (device);
    if (out == nullptr)
        return WinMM::invalidHandle;
    header->flags = (header->flags | WinMM::headerPrepared) & ~(WinMM::headerDone | WinMM::headerInQueue);
    out->prepared.insert (header);
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::outUnprepareHeader (WinMM::Handle device, WinMM::Header* header)
{
    const juce::ScopedLock sl (lock);
    auto* out = findOut (device);
    if (out == nullptr)
        return WinMM::invalidHandle;
    // A header held by a stall stays refused until finishStalledMessages() or outReset() gives it
    // back.
    if ((header->flags & WinMM::headerInQueue) != 0)
        return WinMM::stillPlaying;
    header->flags &= ~WinMM::headerPrepared;
    out->prepared.erase (header);
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::outLongMsg (WinMM::Handle device, WinMM::Header* header)
{
    MidiOutputPort* port = nullptr;
    Report done {};
    {
        const juce::ScopedLock sl (lock);
        auto* out = findOut (device);
        if (out == nullptr)
            return WinMM::invalidHandle;
        if ((header->flags & WinMM::headerPrepared) == 0)
            return WinMM::unprepared;
        // The scripted failure comes before the flags change, so the header is not left marked as
        // queued.
        if (longMessageResult != WinMM::noError)
            return longMessageResult;
        header->flags = (header->flags & ~WinMM::headerDone) | WinMM::headerInQueue;
        // Accepted but not sent: the header stays queued until finishStalledMessages() sends it or
        // outReset() gives it back unsent.
        if (outputStalled)
        {
            out->unfinished.push_back (header);
            return WinMM::noError;
        }
        port = out->port.get();
        done = out->reportOf (WinMM::outDone, (juce::pointer_sized_uint) header);
    }
    // Sent without the lock, so the inputs can take what arrives meanwhile.
    port->sendMessageNow (juce::MidiMessage (header->data, (int) header->bufferLength));
    {
        const juce::ScopedLock sl (lock);
        header->flags = (header->flags & ~WinMM::headerInQueue) | WinMM::headerDone;
    }
    // Posted after the header is marked done, so a callback that unprepares it at once is not told
    // that it is still playing.
    post (done);
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::outReset (WinMM::Handle device)
{
    const juce::ScopedLock sl (lock);
    auto* out = findOut (device);
    if (out == nullptr)
        return WinMM::invalidHandle;
    // One count for all outputs; a call with an invalid handle does not add to it.
    ++outputResets;
    // Stalled messages are reported done without being sent. The stall itself goes on, so later
    // long messages are held as well.
    for (auto* header : out->unfinished)
    {
        header->flags = (header->flags & ~WinMM::headerInQueue) | WinMM::headerDone;
        post (out->reportOf (WinMM::outDone, (juce::pointer_sized_uint) header));
    }
    out->unfinished.clear();
    return WinMM::noError;
}

WinMM::Result ScriptedWinMM::outClose (WinMM::Handle device)
{
    std::unique_ptr<MidiOutputPort> port;
    Report closeReport {};
    {
        const juce::ScopedLock sl (lock);
        auto* out = findOut (device);
        if (out == nullptr)
            return WinMM::invalidHandle;
        // Stalled messages keep the output open until finishStalledMessages() or outReset() has
        // returned them.
        if (! out->unfinished.empty())
            return WinMM::stillPlaying;
        out->closed = true;
        port = std::move (out->port);
        closeReport = out->reportOf (WinMM::outClose, 0);
    }
    // The port is gone before the client hears of the close, and the lock is free by then, so the
    // callback may use the service.
    port.reset();
    deliverNow (closeReport);
    return WinMM::noError;
}
