// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Writes a file that the user chose, whole or not at all, and says why when it
    cannot: the system's own reason ("No space left on device", "Permission denied").
    The editor's face of FileOutput, which the tool writes its files with: a file is
    replaced once the new one is written whole beside it, keeping its permissions; a
    link is followed; a device or a FIFO is written in place, as a shell's > writes it.
*/
namespace WholeFile
{
/** Writes the bytes; a failed Result holds the system's reason. */
juce::Result write (const juce::File& file, const void* data, size_t size);

/** Writes the text in UTF-8, as it is. */
juce::Result write (const juce::File& file, const juce::String& text);
} // namespace WholeFile
