// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <windows.h>
#include <shellapi.h>

int ProcessInfo::id()
{
    return (int) GetCurrentProcessId();
}

juce::File ProcessInfo::programFile()
{
    // The module's own path, as Windows gives it.
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile);
}

juce::StringArray ProcessInfo::arguments (int, char*[])
{
    // The wide command line: the ANSI one would lose every letter outside the code page
    // (a file in a folder "Synthés" of a user named "Zoë").
    juce::StringArray result;
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            result.add (juce::String (wide[i]));
        LocalFree (wide);
    }
    return result;
}
