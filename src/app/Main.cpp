// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's entry point.

#include "ApplicationEntry.h"
#include "midi/MidiService.h"

int main (int argc, char* argv[])
{
    const int status = runApplication (argc, argv);
    MidiService::releaseSystem();
    return status;
}
