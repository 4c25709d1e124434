// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <windows.h>

#include <cstdio>

int ProcessInfo::id()
{
    return (int) GetCurrentProcessId();
}

void ProcessInfo::endIfUnderWine (int status)
{
    // Wine's ntdll exports its version; Windows' does not.
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    if (ntdll == nullptr || GetProcAddress (ntdll, "wine_get_version") == nullptr)
        return;
    std::fflush (nullptr);
    TerminateProcess (GetCurrentProcess(), (UINT) status);
}
