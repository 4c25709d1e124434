// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/SimulatedDesk.h"

#include <map>

/**
    The desk of `zelphoran --demo`: the simulated desk (a silent MIDI port, two
    keyboards of other makers and the simulated instrument), and the state of its
    instrument between runs.

    The instrument keeps its nine settings, its firmware version and whether it waits
    in its firmware loader in a small state file, so that one run of the tool finds
    it as the last run left it, as with a real instrument. Its loader acknowledges
    each packet after 2 ms, as over a USB link.
*/
class DemoDesk final
{
public:
    /** Plugs everything in and loads the instrument's state from the file, if any. */
    explicit DemoDesk (const juce::File& stateFile);
    /** Unplugs everything; the state is kept only by finish(). */
    ~DemoDesk() = default;

    VirtualMidiService& getService() noexcept { return desk.getService(); }
    SimulatedZelphoran& getInstrument() noexcept { return *instrument; }

    /** $XDG_STATE_HOME/zelphoran/demo-instrument.json, or under ~/.local/state. */
    static juce::File defaultStateFile();

    /** Writes the instrument's state now; false with the reason. */
    bool save (juce::String& error) const;

    /** The end of a run: the instrument restarted if an upload completed (as the
        person at the desk does), then its state saved; false with the reason. */
    bool finish (juce::String& error);

    /** Why the state file could not be read (empty when it was, or there was none):
        the instrument then starts from its defaults. */
    const juce::String& getLoadProblem() const noexcept { return loadProblem; }

    /** What a state file says: the settings it gives a value the setting takes, the
        firmware version when it is four numbers from 0 to 255, whether the
        instrument waits in its loader. Anything else in the file is left out. */
    struct State
    {
        std::map<unsigned char, unsigned char> settings;   // by set command
        bool hasFirmware = false;
        unsigned char firmware[4] {};
        bool inLoader = false;
        /** Why the text is no state (empty when it is one). */
        juce::String problem;
    };

    /** Reads the text of a state file; a text that is no state gives an empty State. */
    static State readState (const juce::String& text);

private:
    void load();

    juce::String loadProblem;

    juce::File stateFile;
    SimulatedDesk desk;
    SimulatedZelphoran* const instrument;   // the desk's, always there

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoDesk)
};
