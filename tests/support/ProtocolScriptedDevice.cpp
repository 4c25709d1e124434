// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtocolScriptedDevice.h"

#include <algorithm>

//==============================================================================
/** Sends the delayed replies when they are due. */
class ProtocolScriptedDevice::Sender final : public juce::Thread
{
public:
    explicit Sender (VirtualMidiService& s) : juce::Thread ("scripted device"), service (s) {}

    // Stopped here and not left to the base class, whose destructor runs only after pending and
    // lock are gone. Replies not yet sent are dropped.
    ~Sender() override { stopThread (2000); }

    void post (VirtualMidiService::DeviceId device, const juce::MidiMessage& message, double due)
    {
        {
            const juce::ScopedLock sl (lock);
            pending.push_back ({ device, message, due });
        }
        // Wakes run(), which may be waiting for a later reply or for its idle 100 ms, so that it
        // takes the new due time into account.
        notify();
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            // With nothing pending the thread looks again after 100 ms; otherwise the loop below
            // lowers this to the earliest due time.
            double next = juce::Time::getMillisecondCounterHiRes() + 100.0;
            {
                const juce::ScopedLock sl (lock);
                const double now = juce::Time::getMillisecondCounterHiRes();
                for (auto it = pending.begin(); it != pending.end();)
                {
                    if (it->due <= now)
                    {
                        // Replies overdue in the same pass go out in the order they were posted,
                        // even if a later one was due first.
                        service.sendToComputer (it->device, it->message);
                        it = pending.erase (it);
                    }
                    else
                    {
                        next = std::min (next, it->due);
                        ++it;
                    }
                }
            }

            // The clock is read again because sending took time; if the next reply has come due
            // meanwhile, the loop goes round without waiting.
            const double waitMs = next - juce::Time::getMillisecondCounterHiRes();
            // A remainder of 0.4 ms would be cut to 0 and make the loop spin, hence at least 1 ms.
            if (waitMs > 0)
                wait (juce::jmax (1, (int) waitMs));
        }
    }

private:
    struct Pending
    {
        VirtualMidiService::DeviceId device;
        juce::MidiMessage message;
        double due;
    };

    VirtualMidiService& service;
    juce::CriticalSection lock;
    std::vector<Pending> pending; // kept in arrival order, so equal delays keep their order
};

//==============================================================================
ProtocolScriptedDevice::ProtocolScriptedDevice (VirtualMidiService& s, const juce::String& name,
                                                VirtualMidiService::Options options)
    : service (s), sender (std::make_unique<Sender> (s))
{
    deviceId = service.plugIn (name, this, options);
    replyDevice = deviceId;
    sender->startThread();
}

ProtocolScriptedDevice::~ProtocolScriptedDevice()
{
    // First, so that no message is being handed to this object while it goes.
    service.unplugAndForget (deviceId);
    sender.reset();
}

void ProtocolScriptedDevice::setScript (Script newScript)
{
    // The same lock is held while a script runs, so a script is not replaced by another thread
    // halfway through an answer.
    const juce::ScopedLock sl (lock);
    script = std::move (newScript);
}

void ProtocolScriptedDevice::setReplyDevice (VirtualMidiService::DeviceId device)
{
    const juce::ScopedLock sl (lock);
    // Affects later replies only: those already posted carry the device they were posted with.
    replyDevice = device;
}

std::vector<juce::MidiMessage> ProtocolScriptedDevice::getReceived() const
{
    const juce::ScopedLock sl (lock);
    return received;
}

int ProtocolScriptedDevice::countReceived (const std::vector<unsigned char>& bytes) const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (received.begin(), received.end(), [&] (const juce::MidiMessage& m)
    {
        // Compares whole messages: a different length is no match, even when one begins with the
        // other.
        return std::equal (bytes.begin(), bytes.end(), m.getRawData(), m.getRawData() + m.getRawDataSize());
    });
}

void ProtocolScriptedDevice::receivedFromComputer (const juce::MidiMessage& message)
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    const juce::ScopedLock sl (lock);

    auto stamped = message;
    stamped.setTimeStamp (now);
    // Recorded before the script runs, so a script that looks at getReceived() finds the current
    // message there; the lock can be taken again by the thread that holds it.
    received.push_back (stamped);

    if (script)
        for (auto& reply : script (message))
            sender->post (replyDevice, reply.message, now + reply.delayMs);
}
