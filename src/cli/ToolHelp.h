// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tool.h"

/**
    What the tool says about itself: the usage, a command's own help and the
    settings with their values. Every text is made from the command table and the
    settings table, so that a new command or setting shows up here by itself.
*/
namespace ZelphoranTool
{
    /** A command of the table by its exact name; null for none. */
    const Command* commandNamed (const juce::String& name);

    /** Every name the tool takes as a command: help and version, then the table's. */
    juce::StringArray commandNames();

    /** The whole usage: the commands, the options and the exit statuses. */
    juce::String usage();

    /** A command's own help; get and set add the settings and their values. */
    juce::String commandHelp (const Command& c);

    /** The settings and their values, with a word on the curves. */
    juce::String settingsHelp();
}
