// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentLinks.h"
#include "sim/SimulatedZelphoran.h"

namespace ZelphoranInstrument
{
    /** Prints one line on the standard output at once; any thread may. */
    void say (const juce::String& text);

    /** A message's first twelve bytes in hex, and its length when it has more. */
    juce::String bytesOf (const juce::MidiMessage& m);

    /** The mode in words: "running its firmware 1.0.2.1", "in its firmware loader"... */
    juce::String modeText (SimulatedZelphoran::Mode mode, const SimulatedZelphoran& instrument);

    /** Tells each setting the instrument stores ("stored legato=on") as it does. */
    void tellEachSettingStored (SimulatedZelphoran& instrument);

    /**
        Tells, each time it looks, what changed in the instrument since it last did:
        its mode (and the link follows it), a completed upload (its image written to
        the image file, when there is one), the protocol violations that came, and the
        SysEx that the link dropped.
    */
    class ChangeReport
    {
    public:
        /** Takes the instrument as it is now as told. */
        ChangeReport (const SimulatedZelphoran& instrument, Link& link, juce::File imageFile);

        /** The mode last told. */
        SimulatedZelphoran::Mode getMode() const noexcept { return mode; }

        void look();

    private:
        const SimulatedZelphoran& instrument;
        Link& link;
        const juce::File imageFile;
        SimulatedZelphoran::Mode mode;
        bool completeTold;
        int violationsTold = 0, droppedTold = 0;
    };
}
