// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/SettingTable.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    How the tool writes what it found: a setting's value as a word or a number, and
    the one JSON document that --json gives on the standard output.
*/
namespace ZelphoranTool
{
    /** A setting's value in JSON: a channel as a number, a word as a string. */
    juce::var jsonValue (const SettingInfo& s, unsigned char value);

    /** A setting's value as the tool prints it: its word, or the bare number for a value
        it does not take. */
    juce::String wordOf (const SettingInfo& s, unsigned char value);

    /** One object with a property for each setting, in the order given. */
    juce::var settingsObject (const std::vector<const SettingInfo*>& settings, const std::vector<unsigned char>& values);

    /** The document as the tool prints it: indented, with its line end. */
    juce::String jsonText (const juce::var& document);
}
