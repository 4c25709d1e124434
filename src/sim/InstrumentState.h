// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/FirmwareVersion.h"

#include <juce_core/juce_core.h>

#include <map>

class SimulatedZelphoran;

/**
    The simulated instrument's state between runs, as `zelphoran --demo` and
    `zelphoran-instrument --state` keep it in a small JSON file: its nine settings, its
    firmware version and whether it waits in its firmware loader.

        {"settings": {"midi-in": 16, ...}, "firmware": "1.0.0.9", "inLoader": false}

    The file is outside input: read() takes from it only what makes sense.
*/
struct InstrumentState
{
    std::map<unsigned char, unsigned char> settings;   // by set command
    bool hasFirmware = false;
    FirmwareVersion firmware;
    bool inLoader = false;
    /** Why the text is no state (empty when it is one). */
    juce::String problem;

    /** What a state file's text says: the settings it gives a value the setting takes,
        the firmware version when it is four numbers from 0 to 255, whether the
        instrument waits in its loader. Anything else in the file is left out; a text
        that is no state gives an empty state with its problem. */
    static InstrumentState read (const juce::String& text);

    /** Gives the instrument what the state holds, and leaves the rest as it is. */
    void applyTo (SimulatedZelphoran& instrument) const;

    /** The text of the state file for the instrument as it is now. */
    static juce::String textOf (const SimulatedZelphoran& instrument);
};
