// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiOutputPort.h"

#include <vector>

/** An output port that keeps what is sent through it, from any thread. */
class RecordingOutput final : public MidiOutputPort
{
public:
    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        messages.push_back (message);
        return true;
    }

    juce::String getName() const override { return "recording"; }

    std::vector<juce::MidiMessage> sent() const
    {
        const juce::ScopedLock sl (lock);
        return messages;
    }

    size_t count() const
    {
        const juce::ScopedLock sl (lock);
        return messages.size();
    }

private:
    mutable juce::CriticalSection lock;
    std::vector<juce::MidiMessage> messages;
};
