// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileOutput.h"

#include <cstring>

// What every system shares; the rest is in FileOutputPosix.cpp and FileOutputWindows.cpp.

juce::String FileOutput::reason (int errorNumber)
{
    return juce::String (juce::CharPointer_UTF8 (std::strerror (errorNumber)));
}

juce::String FileOutput::describe() const
{
    return standardOutput ? juce::String ("standard output") : target;
}
