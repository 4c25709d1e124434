// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The running process, as the system numbers it (ProcessInfoPosix.cpp,
    ProcessInfoWindows.cpp). */
namespace ProcessInfo
{
    /** The process's number, by which whoever drives a program from outside finds its
        windows. */
    int id();
}
