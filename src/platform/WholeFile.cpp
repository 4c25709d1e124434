// SPDX-License-Identifier: GPL-3.0-or-later
#include "WholeFile.h"

#include "FileOutput.h"

// Runs one FileOutput through open and write, turning its error text into a Result.
juce::Result WholeFile::write (const juce::File& file, const void* data, size_t size)
{
    FileOutput out;
    juce::String error;
    if (!out.open (file.getFullPathName(), error) || !out.write (data, size, error))
        return juce::Result::fail (error);
    return juce::Result::ok();
}

juce::Result WholeFile::write (const juce::File& file, const juce::String& text)
{
    // The size counts UTF-8 bytes, not characters: "é" gives 2.
    return write (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
