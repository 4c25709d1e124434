// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <windows.h>

int ProcessInfo::id()
{
    return (int) GetCurrentProcessId();
}

juce::File ProcessInfo::programFile()
{
    // The module's own path, as Windows gives it.
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile);
}
