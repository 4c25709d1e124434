// SPDX-License-Identifier: GPL-3.0-or-later
#include "WholeFile.h"

#include <filesystem>

namespace
{
/** Writes into the file from its start: a new file, made safe on the disk, or a
    device written in place. */
juce::Result writeInto (const juce::File& file, const void* data, size_t size, bool device)
{
    // A buffer no larger than the smallest write: each write reaches the system at
    // once, and its failure is its own (the later sync of a device fails in its own way).
    juce::FileOutputStream out (file, 16);
    if (out.failedToOpen())
        return out.getStatus();

    out.setPosition (0);
    if (!out.write (data, size))
        return out.getStatus().failed() ? out.getStatus() : juce::Result::fail ("the write failed");
    if (device)
        return juce::Result::ok();
    out.flush();
    return out.getStatus();
}

/** A device or a FIFO: what stands at the path is not replaced but written. */
bool isSpecial (const juce::File& file)
{
    std::error_code error;
    const auto status =
        std::filesystem::status (std::filesystem::u8path (file.getFullPathName().toRawUTF8()), error);
    return !error && std::filesystem::exists (status) && !std::filesystem::is_regular_file (status) &&
           !std::filesystem::is_directory (status);
}
} // namespace

juce::Result WholeFile::write (const juce::File& file, const void* data, size_t size)
{
    if (file.isDirectory())
        return juce::Result::fail ("Is a directory");
    if (isSpecial (file))
        return writeInto (file, data, size, true);

    // Beside it, in the same folder: the new file takes the old one's place in one step.
    const auto partial = file.getSiblingFile ("." + file.getFileName() + ".part");
    partial.deleteFile();
    if (auto written = writeInto (partial, data, size, false); written.failed())
    {
        partial.deleteFile();
        return written;
    }
    if (!partial.moveFileTo (file))
    {
        partial.deleteFile();
        return juce::Result::fail ("it could not take the place of the file there");
    }
    return juce::Result::ok();
}

juce::Result WholeFile::write (const juce::File& file, const juce::String& text)
{
    return write (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
