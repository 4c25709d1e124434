// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The running process, as the system numbers it (ProcessInfoPosix.cpp,
    ProcessInfoWindows.cpp). */
namespace ProcessInfo
{
    /** The process's number, by which whoever drives a program from outside finds its
        windows. */
    int id();

    /** The program's own file, wherever it was started from. (JUCE's answer on Linux
        is the name the program was started by, taken from the current folder: a
        program found on PATH would look for its firmware file in whatever folder the
        person stands in.) */
    juce::File programFile();

    /** What follows the program's name on its command line, one argument each, as the
        person gave them: argv on POSIX (UTF-8); on Windows the wide command line, since
        argv there holds only the letters of the ANSI code page (a file in a folder
        "Synthés" of a user named "Zoë" would not be found). */
    juce::StringArray arguments (int argc, char* argv[]);
}
