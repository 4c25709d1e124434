// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortsInUse.h"

// Words the advice about busy ports in the singular or plural, without a closing full stop, so
// that it fits inside a longer sentence.
juce::String PortsInUse::clause (const juce::StringArray& ports)
{
    if (ports.isEmpty())
        return {};

    juce::StringArray quoted;
    for (auto& p : ports)
        quoted.add ("\"" + p + "\"");

    if (quoted.size() == 1)
        return "the MIDI port " + quoted[0] + " is in use by another program: close that program, or choose "
               "another MIDI port in it, to free the port";

    // Taken off so that "and" can join it: "A", "B" and "C".
    const auto last = quoted[quoted.size() - 1];
    quoted.remove (quoted.size() - 1);
    return "the MIDI ports " + quoted.joinIntoString (", ") + " and " + last
           + " are in use by other programs: close those programs, or choose other MIDI ports in them, to free the ports";
}
