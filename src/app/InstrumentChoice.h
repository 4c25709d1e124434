// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"
#include "protocol/QuickSearch.h"

#include <memory>
#include <vector>

/**
    Which instrument the editor connects to when more than one Zelphoran answers: the
    one chosen last time, remembered by its port name in the program's state folder,
    else the one the user picks from a list.
*/
namespace InstrumentChoice
{
    /** The instrument to connect to among several: the one chosen last time (unless
        askAgain), else the user's answer, remembered by its port name. Null when the
        user chose none. */
    const QuickSearch::Found* chooseInstrument (const std::vector<const QuickSearch::Found*>& found, bool askAgain);

    /** The same list for an update: which instrument gets the firmware (those waiting in
        their firmware loader among them, said so). Asked unless one was chosen last time
        and is among them; the answer is remembered as the instrument to edit. */
    const QuickSearch::Found* chooseInstrumentToUpdate (const std::vector<const QuickSearch::Found*>& found);

    /** Remembers the instrument on this port as the one to edit (after an update of it,
        so that the connection comes back to it). */
    void remember (const juce::String& outputName);

    /** How many Zelphorans (running their firmware) answered when one was last chosen
        among them: more than one, and the window names the port being edited. */
    int answeredAtLastChoice();

    /** After the search found a Zelphoran on these ports: when others answer too, moves
        the ports to the one chosen, with its version as the detector's. */
    void preferChosenInstrument (MidiInputPortCallback* callback, std::unique_ptr<MidiInputPort>& input,
                                 std::unique_ptr<MidiOutputPort>& output, bool askAgain);
}
