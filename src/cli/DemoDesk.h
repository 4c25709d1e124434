// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/SimulatedDesk.h"

/**
    The desk of `zelphoran --demo`: the simulated desk (a silent MIDI port, two
    keyboards of other makers and the simulated instrument), and the state of its
    instrument between runs.

    The instrument keeps its nine settings, its firmware version and whether it waits
    in its firmware loader in a small state file, so that one run of the tool finds
    it as the last run left it, as with a real instrument (InstrumentState reads and
    writes that file's text). Its loader acknowledges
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

private:
    void load();

    juce::String loadProblem;
    juce::String loadedText;   // the state file as it was read: nothing to write when it stays so

    juce::File stateFile;
    SimulatedDesk desk;
    SimulatedZelphoran* const instrument;   // the desk's, always there

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoDesk)
};
