// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HWDetector.h"

#include <atomic>

/**
    Takes the first Identity Reply that arrives, on any open input, for the request
    in progress. Runs on the MIDI input thread; the search loop reads what it took
    once it sees mAnswered set.
*/
class HWDetector::MidiCallback final : public MidiInputPortCallback
{
public:
    MidiCallback() = default;
    ~MidiCallback() override = default;

    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;

    /** Set (release) after the reply fields were written, or by the search loop when
        it stops listening for the port in progress; read with acquire. */
    std::atomic<bool> mAnswered { false };

    /** Device ID of the last accepted reply; 0xFF for a reply of another maker, family
        or member. Atomic because a reply that slipped in just as the loop timed out
        may still be writing while the loop reads. */
    std::atomic<unsigned char> mReplyDeviceId { 0xff };

    /** The input on which the last accepted reply arrived (not owned). */
    std::atomic<MidiInputPort*> mReplySource { nullptr };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCallback)
};
