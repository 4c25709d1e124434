// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <unistd.h>

int ProcessInfo::id()
{
    return (int) ::getpid();
}

juce::StringArray ProcessInfo::arguments (int argc, char* argv[])
{
    juce::StringArray result;
    for (int i = 1; i < argc; ++i)
        result.add (juce::String::fromUTF8 (argv[i]));
    return result;
}
