// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <climits>
#include <unistd.h>

// Answers with the POSIX pid; ending the process stays with main.
int ProcessInfo::id()
{
    return (int) ::getpid();
}

juce::File ProcessInfo::programFile()
{
    // Linux names the running program's file here; other systems have no such link
    // (and a Mac application is its bundle, which JUCE gives).
    char path[PATH_MAX + 1] {};
    const auto length = ::readlink ("/proc/self/exe", path, PATH_MAX);
    if (length > 0 && path[0] == '/')
        return juce::File (juce::String::fromUTF8 (path, (int) length));
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile);
}

juce::StringArray ProcessInfo::arguments (int argc, char* argv[])
{
    juce::StringArray result;
    for (int i = 1; i < argc; ++i)
        result.add (juce::String::fromUTF8 (argv[i]));
    return result;
}
