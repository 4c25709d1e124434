// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/QuickSearch.h"
#include "midi/MidiInputPortCallback.h"
#include "protocol/HWMessages.h"

#include <functional>
#include <memory>

namespace ZelphoranTool
{
    /**
        The instrument's ports, open, with the answers handed to the settings reads.
        The tool finds the instrument and reads settings through one of these (see
        Tool::find and Tool::readSettings in ToolSession.cpp).
    */
    class Session final : public MidiInputPortCallback
    {
    public:
        Session() = default;
        ~Session() override { close(); }

        void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
        {
            if (onMessage)
                onMessage (message);
            if (! message.isActiveSense())
                HWMessages::midiReceived (message);
        }

        void handleCutSysex (MidiInputPort*, int bytesReceived) override
        {
            if (onCutSysex)
                onCutSysex (bytesReceived);
        }

        void close()
        {
            if (input != nullptr)
            {
                input->stop();
                input.reset();
            }
            output.reset();
        }

        std::function<void (const juce::MidiMessage&)> onMessage;
        std::function<void (int bytesReceived)> onCutSysex;
        std::unique_ptr<MidiInputPort> input;
        std::unique_ptr<MidiOutputPort> output;
        QuickSearch::Found found;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Session)
    };
}
