// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/**
    The few calls of the system under the loops of FileOutput.cpp (the folders made one
    after the other, a file read to its end), each family in its own file:
    FileOutputPosix.cpp and FileOutputWindows.cpp.
*/
namespace FileOutputSystem
{
/** A path the person gave, taken from the working folder (FileOutput.cpp). */
juce::String absolute (const juce::String& path);

/** Makes one folder whose parent is there. A folder that another process makes at
    the same moment is there, not an error. False with the reason otherwise. */
bool makeOneFolder (const juce::File& folder, juce::String& error);

/** A file open for reading: a descriptor, or a handle on Windows. */
using ReadHandle = std::intptr_t;
constexpr ReadHandle noHandle = -1;

/** Opens the file at an absolute path for reading, or the standard input for "-";
    noHandle with the reason. */
ReadHandle openToRead (const juce::String& path, juce::String& error);

/** Reads what comes, up to size bytes: how many, 0 at the end of the data, or -1
    with the reason. */
std::int64_t readSome (ReadHandle handle, char* buffer, size_t size, juce::String& error);

/** Closes what openToRead opened (not the standard input). */
void closeRead (ReadHandle handle);
} // namespace FileOutputSystem
