// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <windows.h>

int ProcessInfo::id()
{
    return (int) GetCurrentProcessId();
}
