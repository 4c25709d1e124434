// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Runs the editor: makes the application object and hands the process to JUCE's
    application loop; returns the process's exit status. argc and argv are the
    process's own, for JUCE; arguments are the editor's (ProcessInfo::arguments), each
    a settings file to load, as "Load settings..." loads one, once the editor is
    connected (the last one given wins). A second launch passes its files to the
    running instance and returns 0 at once.

    The editor's main calls it; so does the demo program, after it has put its
    simulated instrument on the MIDI service. */
int runApplication (int argc, char* argv[], const juce::StringArray& arguments);
