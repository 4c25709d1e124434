// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareCheck.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
// No firmware file is anywhere near this; a larger one is not read into memory.
constexpr juce::int64 largestFile = 64 * 1024 * 1024;
// A checksum file is a line or a few.
constexpr juce::int64 largestChecksumFile = 64 * 1024;

bool isDigest (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

/** The digest that the checksum file gives for a file of this name: the line that
    names it, or the only line when it names another (a file renamed since); empty
    when there is none in sha256sum's format. */
juce::String digestFromChecksumFile (const juce::String& text, const juce::String& fileName)
{
    juce::StringArray digests, names;
    for (auto line : juce::StringArray::fromLines (text))
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        const auto digest = line.upToFirstOccurrenceOf (" ", false, false);
        auto name = line.fromFirstOccurrenceOf (" ", false, false).trimStart();
        if (name.startsWithChar ('*'))   // sha256sum's binary mode
            name = name.substring (1);
        if (! isDigest (digest))
            return {};
        digests.add (digest.toLowerCase());
        names.add (name);
    }
    const int index = names.indexOf (fileName);
    if (index >= 0)
        return digests[index];
    return digests.size() == 1 ? digests[0] : juce::String();
}
} // namespace

juce::File FirmwareCheck::checksumFileFor (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".sha256");
}

juce::String FirmwareCheck::sha256Of (const juce::File& file, juce::String& error)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = in.getStatus().getErrorMessage();
        if (error.isEmpty())
            error = "it cannot be opened";
        return {};
    }
    if (in.getTotalLength() > largestFile)
    {
        error = "it is far too large to be a firmware file";
        return {};
    }
    juce::MemoryBlock data;
    if (in.readIntoMemoryBlock (data) != (size_t) in.getTotalLength())
    {
        error = "it could not be read whole";
        return {};
    }
    return juce::SHA256 (data).toHexString().toLowerCase();
}

FirmwareCheck::Result FirmwareCheck::check (const juce::File& file, const juce::String& shippedName,
                                            const juce::String& shippedDigest)
{
    juce::String error;
    const auto digest = sha256Of (file, error);
    if (digest.isEmpty())
        return { Verdict::refused, "cannot be read: " + error };

    // The file that ships with the program, under its own name or another.
    const bool shippedKnown = isDigest (shippedDigest);
    if (shippedKnown && digest == shippedDigest.toLowerCase())
        return { Verdict::whole, "is the firmware file that ships with this program (its SHA-256 matches)" };

    const auto checksumFile = checksumFileFor (file);
    if (checksumFile.existsAsFile())
    {
        const auto expected = checksumFile.getSize() <= largestChecksumFile
                                  ? digestFromChecksumFile (checksumFile.loadFileAsString(), file.getFileName())
                                  : juce::String();
        if (expected.isEmpty())
            return { Verdict::refused, "cannot be checked: " + checksumFile.getFileName()
                                           + " beside it holds no SHA-256 in the format of sha256sum" };
        if (expected != digest)
            return { Verdict::damaged, "is damaged or incomplete: its checksum does not match " + checksumFile.getFileName() };
        return { Verdict::whole, "matches its checksum in " + checksumFile.getFileName() };
    }

    // Named as the file that ships with the program, but not its bytes: cut short or damaged.
    if (shippedKnown && file.getFileName() == shippedName)
        return { Verdict::damaged, "is damaged or incomplete: its checksum does not match" };

    return { Verdict::uncheckable, "cannot be checked: there is no " + checksumFile.getFileName() + " beside it" };
}
