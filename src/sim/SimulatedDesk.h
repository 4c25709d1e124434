// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/VirtualMidiService.h"
#include "sim/OtherMakerDevice.h"
#include "sim/SimulatedZelphoran.h"

#include <memory>

/**
    A desk with more than one MIDI device, on a virtual MIDI service of its own: the
    demo program's, the command-line tool's demo, the tool's tests and the start-up
    benchmark all stand on it. Its ports, in this order:

        0  Midi Through Port-0   a silent port: nothing answers there
        1  USB Keystation 49     another maker's keyboard, three-byte manufacturer ID
        2  Arvel KX-61 MIDI 1    another maker's keyboard, one-byte manufacturer ID
        3  Zelphoran MIDI 1      the simulated instrument
        4  Zelphoran MIDI 2      a second Zelphoran, when the options ask for one

    Options leave out the first keyboard or the instrument (the ports after them move
    up), and set the instrument's timings: each program picks the ones it needs.
    Everything else about the instrument (its settings, its firmware, its faults) is
    set on it by whoever uses the desk.
*/
class SimulatedDesk final
{
public:
    struct Options
    {
        /** The keyboard with a three-byte manufacturer ID. */
        bool withThreeByteKeyboard = true;
        /** The instrument; without it nobody on the desk is a Zelphoran. */
        bool withInstrument = true;
        /** A second Zelphoran after it, with the same timings. */
        bool withSecondInstrument = false;

        /** Delay before each of the instrument's answers. */
        int answerDelayMs = 0;
        /** Silence between the reboot message and the instrument's loader coming up. */
        int rebootDelayMs = SimulatedZelphoran::defaultRebootDelayMs;
        /** After a completed upload the instrument restarts into its new firmware by
            itself after this, as a person does who restarts it; -1 waits for restart(). */
        int autoRestartAfterUploadMs = -1;
    };

    /** The default desk: every device, the instrument with its own timings. */
    SimulatedDesk() : SimulatedDesk (Options {}) {}
    /** Plugs everything in, in the order above. */
    explicit SimulatedDesk (const Options& options);
    /** Unplugs the devices, the instrument first. */
    ~SimulatedDesk();

    static constexpr const char* silentPortName = "Midi Through Port-0";
    static constexpr const char* threeByteKeyboardName = "USB Keystation 49";
    static constexpr const char* oneByteKeyboardName = "Arvel KX-61 MIDI 1";
    static constexpr const char* instrumentName = "Zelphoran MIDI 1";
    static constexpr const char* secondInstrumentName = "Zelphoran MIDI 2";

    VirtualMidiService& getService() noexcept { return service; }

    /** Null when the options left it out. */
    SimulatedZelphoran* getInstrument() noexcept { return instrument.get(); }
    SimulatedZelphoran* getSecondInstrument() noexcept { return secondInstrument.get(); }

private:
    VirtualMidiService service;
    std::unique_ptr<OtherMakerDevice> threeByteKeyboard, oneByteKeyboard;
    std::unique_ptr<SimulatedZelphoran> instrument, secondInstrument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedDesk)
};
