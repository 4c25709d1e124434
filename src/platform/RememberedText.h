// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    A line the program remembers from one run to the next, in a file of its own name
    in the state folder (SystemFolders::stateFolder): the firmware file a user chose
    ("firmware-file"), the instrument chosen among several ("instrument-port"), the
    folder of the last settings file ("settings-folder").
*/
namespace RememberedText
{
    /** The line remembered under the name, without the white space around it; empty
        when there is none. */
    juce::String read (const juce::String& name);

    /** Remembers the line under the name, making the state folder when it is missing;
        false if it could not be written down. */
    bool write (const juce::String& name, const juce::String& line);
}
