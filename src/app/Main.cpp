// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's entry point.

#include "ApplicationEntry.h"
#include "midi/MidiService.h"
#include "platform/ProcessInfo.h"

int main (int argc, char* argv[])
{
    // The editor has no options: every argument is a settings file to load (a .syx
    // opened from the desktop).
    const int status = runApplication (argc, argv, ProcessInfo::arguments (argc, argv));
    MidiService::releaseSystem();
    return status;
}
