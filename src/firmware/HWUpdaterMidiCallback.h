// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HWUpdater.h"
#include "midi/MidiInputPortCallback.h"

/** Hands the loader's acknowledgements (command byte 04) to the upload; called on the
    MIDI input thread. Everything else is dropped. */
class HWUpdater::MidiCallback final : public MidiInputPortCallback
{
public:
    MidiCallback() = default;

    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiCallback)
};
