// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/QuickSearch.h"
#include "ZelphoranTool.h"

namespace ZelphoranTool
{
    /** The options that the commands read. */
    struct Options
    {
        bool json = false, yes = false, force = false;
        QuickSearch::Options search;
    };

    /**
        One command line taken apart: the options, which may stand anywhere on it ("--"
        ends them, and "-" alone is a file: the standard output or input), and the rest,
        the command and its arguments.
    */
    struct CommandLine
    {
        /** Reads arguments into this; false, with the reason written to the standard
            error, for an option the tool does not know or one without its value. */
        bool parse (const juce::StringArray& arguments, Context& context);

        Options options;
        bool demo = false, help = false, version = false;
        juce::StringArray rest;
    };

    /** "; did you mean X?" for the nearest of the names, when one is near enough (in
        any case); empty otherwise. */
    juce::String suggestion (const juce::String& word, const juce::StringArray& names);
}
