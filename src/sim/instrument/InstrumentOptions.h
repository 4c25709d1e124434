// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ZelphoranInstrument
{
    /** The usage that --help prints and a bad command line is answered with. */
    extern const char* const usage;

    /** What the command line asks for. */
    struct Options
    {
        juce::String rawmidi, seq;
        int version[4] = { 1, 0, 2, 1 };
        bool loader = false;
        int answerDelayMs = 2;
        int rebootDelayMs = 1000;
        int longSysexBytes = 4096;
        juce::File state, image;
    };

    /** Reads the arguments (without the program's name); false with the reason. */
    bool parse (const juce::StringArray& args, Options& o, juce::String& error);
}
