// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileOutput.h"

#include "FileOutputSystem.h"

#include <cerrno>
#include <cstring>

// What every system shares; the system's own calls are in FileOutputPosix.cpp and
// FileOutputWindows.cpp.

juce::String FileOutput::reason (int errorNumber)
{
    return juce::String (juce::CharPointer_UTF8 (std::strerror (errorNumber)));
}

juce::String FileOutput::describe() const
{
    return standardOutput ? juce::String ("standard output") : target;
}

bool FileOutput::write (const void* data, size_t size, juce::String& error)
{
    // No descriptor is open before open() has succeeded, nor after flushAndClose, which sets fd to
    // -1. A second write to a file already renamed into place therefore ends here with EBADF.
    if (fd < 0)
    {
        error = reason (EBADF);
        return false;
    }

    if (!writeEverything (data, size, error))
    {
        discardTemporary();
        return false;
    }

    // Standard output and special files are done at this point. Their descriptor stays open, so a
    // further write goes on after this one.
    if (!replaceByRename)
        return true;

    // On the disk before it is put in place, so that a crash leaves the old file or the new one.
    if (!flushAndClose (error) || !moveIntoPlace (error))
    {
        discardTemporary();
        return false;
    }
    // The temporary name now belongs to no file. Clearing it keeps the destructor from trying to
    // unlink it.
    temporary.clear();
    return true;
}

bool FileOutput::makeFolder (const juce::File& folder, juce::String& error)
{
    if (folder.isDirectory())
        return true;

    // The folders above come first, since one call makes a single level. With only /a there,
    // /a/b/c makes /a/b and then /a/b/c. The root is its own parent, which ends the recursion.
    const auto parent = folder.getParentDirectory();
    if (parent != folder && !makeFolder (parent, error))
        return false;

    return FileOutputSystem::makeOneFolder (folder, error);
}

juce::String FileOutputSystem::absolute (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
}

bool readWholeFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error, size_t mostBytes,
                    const juce::String& tooLarge)
{
    const bool standardInput = path == "-";
    const auto handle =
        FileOutputSystem::openToRead (standardInput ? path : FileOutputSystem::absolute (path), error);
    if (handle == FileOutputSystem::noHandle)
        return false;

    data.reset();
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        const auto got = FileOutputSystem::readSome (handle, buffer, sizeof (buffer), error);
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        // Checked before appending, so data never holds more than mostBytes. With a limit of
        // 100000, a first read of 65536 is kept and a second of 40000 is refused, as 105536 is too
        // many; data then still holds the first part.
        if (data.getSize() + (size_t)got > mostBytes)
        {
            error = tooLarge;
            ok = false;
            break;
        }
        data.append (buffer, (size_t)got);
    }

    if (!standardInput)
        FileOutputSystem::closeRead (handle);
    return ok;
}
