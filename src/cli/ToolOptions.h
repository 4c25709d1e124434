// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ZelphoranTool.h"
#include "protocol/QuickSearch.h"
#include "protocol/SettingTable.h"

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

    /** "; did you mean X?" for the names that the word starts (up to three: "X, Y or
        Z"), else for the nearest of them when one is near enough (in any case); empty
        otherwise. */
    juce::String suggestion (const juce::String& word, const juce::StringArray& names);

    /** The names that start with these letters, in any case. */
    juce::StringArray namesStartingWith (const juce::String& start, const juce::StringArray& names);

    /** The byte of the setting's value named by the word: its word in any case, or the
        start of only one of its words ("log" for logarithmic); -1 for none. */
    int valueNamed (const SettingInfo& setting, const juce::String& word);
}
