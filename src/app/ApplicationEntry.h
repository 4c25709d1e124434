// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Runs the editor: makes the application object and hands the process to JUCE's
    application loop; returns the process's exit status. A second launch passes its
    arguments to the running instance and returns 0 at once.

    The editor's main calls it; so does the demo program, after it has put its
    simulated instrument on the MIDI service. */
int runApplication (int argc, char* argv[]);
