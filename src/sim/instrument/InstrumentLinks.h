// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentOptions.h"
#include "midi/MidiInputPortCallback.h"
#include "sim/SimulatedZelphoran.h"

#include <functional>
#include <memory>

namespace ZelphoranInstrument
{
    /** The real port: what the instrument sends goes out there, what comes in there goes
        to the instrument. */
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool open (std::function<void (const juce::MidiMessage&)> toInstrument, juce::String& error) = 0;
        virtual bool write (const juce::MidiMessage& message) = 0;
        /** The instrument went off or came back up in another mode. */
        virtual void modeChanged (SimulatedZelphoran::Mode) {}
        virtual int getDroppedSysex() const { return 0; }
        virtual void close() = 0;
        virtual juce::String describe() const = 0;
    };

    /** The link that the options ask for: a raw MIDI device (--rawmidi), or a sequencer
        client of its own (--seq). */
    std::unique_ptr<Link> makeLink (const Options& options);

    /** What the instrument sends to the computer, told and handed on to the real port. */
    class ToComputer final : public MidiInputPortCallback
    {
    public:
        explicit ToComputer (Link& l) : link (l) {}

        void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& m) override;

    private:
        Link& link;
    };
}
