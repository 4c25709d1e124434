// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiInputPortCallback.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <vector>

/** An input callback that keeps what arrives, and lets a test wait for it. Each kept message
    carries as its timestamp the time it arrived (ms, hi-res counter), so that a test that times
    messages does not time its own waits. */
class MidiRecorder final : public MidiInputPortCallback
{
public:
    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override
    {
        {
            const juce::ScopedLock sl (lock);
            messages.push_back (message);
            messages.back().setTimeStamp (juce::Time::getMillisecondCounterHiRes());
            sources.push_back (source);
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                onMessageThread = true;
        }
        arrived.signal();
    }

    /** Waits up to timeoutMs for a message that matches and was not returned before. */
    std::optional<juce::MidiMessage> waitFor (std::function<bool (const juce::MidiMessage&)> matches, int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            {
                const juce::ScopedLock sl (lock);
                for (size_t i = seen; i < messages.size(); ++i)
                {
                    // Runs with the lock held, so a slow matcher holds up the delivery of further
                    // messages.
                    if (matches (messages[i]))
                    {
                        // Messages passed over before the match are used up as well: with A, B, C
                        // recorded, waiting for B sets seen to 2, and a later wait for A does not
                        // find that one. A wait that times out leaves seen where it was.
                        seen = i + 1;
                        return messages[i];
                    }
                }
            }
            const auto nowMs = juce::Time::getMillisecondCounter();
            // Tested after the scan, so a timeout of 0 still looks once at what has already
            // arrived.
            if (nowMs >= end)
                return {};
            arrived.wait ((int) (end - nowMs));
        }
    }

    std::vector<juce::MidiMessage> all() const
    {
        const juce::ScopedLock sl (lock);
        return messages;
    }

    /** The port each message came from, as the callback was told. */
    std::vector<MidiInputPort*> allSources() const
    {
        const juce::ScopedLock sl (lock);
        return sources;
    }

    bool sawMessageThread() const
    {
        const juce::ScopedLock sl (lock);
        return onMessageThread;
    }

private:
    mutable juce::CriticalSection lock;
    std::vector<juce::MidiMessage> messages;
    std::vector<MidiInputPort*> sources;
    size_t seen = 0;
    bool onMessageThread = false;
    juce::WaitableEvent arrived;
};

inline std::vector<unsigned char> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}
