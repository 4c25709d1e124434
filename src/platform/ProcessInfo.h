// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The running process, as the system numbers it (ProcessInfoPosix.cpp,
    ProcessInfoWindows.cpp). */
namespace ProcessInfo
{
    /** The process's number, by which whoever drives a program from outside finds its
        windows. */
    int id();

    /** Called last in main, when everything the program opened is closed and its
        output written. Under Wine it ends the process there with this status, without
        unloading its libraries: Wine's ALSA MIDI driver crashes while it is unloaded
        (a segmentation fault after every run that looked at the MIDI ports), and the
        status would be lost. Anywhere else it returns, and main returns the status. */
    void endIfUnderWine (int status);
}
