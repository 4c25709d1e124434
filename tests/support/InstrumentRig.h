// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/VirtualMidiService.h"
#include "protocol/SysexBuilder.h"

#include <memory>

/**
    An instrument (simulated or scripted) plugged into a virtual MIDI service of its
    own as device 0, with its input opened and started on the callback and its output
    opened: wired as the application wires the instrument it found.
*/
template <typename Instrument, typename Callback>
struct InstrumentRig
{
    template <typename... Args>
    explicit InstrumentRig (Args&&... args) : instrument (service, std::forward<Args> (args)...)
    {
        input = service.openInput (0, &callback);
        output = service.openOutput (0);
        input->start();
    }

    ~InstrumentRig()
    {
        input->stop();
        input.reset();
        output.reset();
    }

    void send (const SysexBuilder& frame) { output->sendMessageNow (frame.toMidiMessage()); }

    VirtualMidiService service;
    Instrument instrument;
    Callback callback;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
};
