// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Where the tool writes a file the person named, written as they would expect:

    - "-" is the standard output;
    - a symbolic link is followed, and its target written;
    - a FIFO, a terminal or any other special file is written in place;
    - a regular file, new or old, is written beside it and renamed over it once
      whole, so that it is replaced whole or not at all; an old file keeps its
      permissions (and, for root, its owner).

    open() does every check that can be done before the data exists (the folder, the
    permissions, the temporary file), so that a command finds a file it cannot write
    before it asks the instrument anything. Errors carry the system's reason.
*/
class FileOutput final
{
public:
    FileOutput() = default;
    /** Removes the temporary file of a write that was not finished. */
    ~FileOutput();

    /** Prepares to write path (relative to the working folder); false with the reason. */
    bool open (const juce::String& path, juce::String& error);

    /** Writes all the data and puts it in place; false with the reason. */
    bool write (const void* data, size_t size, juce::String& error);

    /** The file as the person should see it named (the link's target, or "standard output"). */
    juce::String describe() const;

    bool isStandardOutput() const noexcept { return standardOutput; }

    /** The system's words for an error number ("Permission denied"). */
    static juce::String reason (int errorNumber);

    /** Makes the folder and the folders above it that are missing, as
        `mkdir -p` does: a folder that another process makes at the same moment is
        there, not an error. False with the reason otherwise. */
    static bool makeFolder (const juce::File& folder, juce::String& error);

private:
    void discardTemporary();

    // The system's own steps of write (FileOutputPosix.cpp, FileOutputWindows.cpp).
    bool writeEverything (const void* data, size_t size, juce::String& error);
    bool flushAndClose (juce::String& error); // what was written on the disk, and the file closed
    bool moveIntoPlace (juce::String& error); // the temporary file renamed over the target

    juce::String target, temporary;
    int fd = -1;
    bool standardOutput = false, replaceByRename = false;

    JUCE_DECLARE_NON_COPYABLE (FileOutput)
};

/** Reads a whole file the person named ("-": the standard input); false with the
    reason, or with the words tooLarge once it holds more than mostBytes. */
bool readWholeFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error, size_t mostBytes,
                    const juce::String& tooLarge);
