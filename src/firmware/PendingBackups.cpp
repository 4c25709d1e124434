// SPDX-License-Identifier: GPL-3.0-or-later
#include "PendingBackups.h"

#include "platform/ShellQuote.h"

#include <algorithm>

namespace
{
// Keeps the list as a JSON array on disk and holds no copy in memory: a lookup or change reads it
// afresh, and a change writes it back whole. Lookups and changes go through all(), so an entry
// whose file has gone is passed over on reading and leaves the disk at the next write. Order
// carries meaning: add() puts its entry in front, and find() returns the first match.
const char* const listName = "pending.json";

std::vector<PendingBackups::Entry> readList (const juce::File& folder)
{
    std::vector<PendingBackups::Entry> entries;
    const auto parsed = juce::JSON::parse (folder.getChildFile (listName).loadFileAsString());
    // A missing list, or one whose JSON is not an array, reads as no entries rather than as an
    // error.
    if (auto* list = parsed.getArray())
    {
        for (auto& item : *list)
        {
            const auto instrument = item.getProperty ("instrument", {}).toString();
            const auto name = item.getProperty ("file", {}).toString();
            // Only a file of this folder: the list names nothing elsewhere.
            if (instrument.isEmpty() || name.isEmpty() || name.containsAnyOf ("/\\") || name.startsWith ("."))
                continue;
            entries.push_back ({ instrument, folder.getChildFile (name) });
        }
    }
    return entries;
}

bool writeList (const juce::File& folder, const std::vector<PendingBackups::Entry>& entries, juce::String& error)
{
    juce::Array<juce::var> list;
    for (auto& e : entries)
    {
        auto* item = new juce::DynamicObject();
        item->setProperty ("instrument", e.instrument);
        // Stored as a bare name, which readList joins to the folder again, so folder and list can
        // move together.
        item->setProperty ("file", e.file.getFileName());
        // The var takes a counted reference to the new object, which is what frees it later.
        list.add (juce::var (item));
    }

    const auto file = folder.getChildFile (listName);
    // Nothing pending is kept as no file at all, and a list already absent counts as success.
    if (entries.empty())
    {
        if (! file.existsAsFile() || file.deleteFile())
            return true;
        error = "cannot remove " + file.getFullPathName();
        return false;
    }

    // Written whole beside the old list, then put in its place.
    if (file.replaceWithText (juce::JSON::toString (juce::var (list)) + "\n"))
        return true;
    error = "cannot write " + file.getFullPathName();
    return false;
}
} // namespace

std::vector<PendingBackups::Entry> PendingBackups::all (const juce::File& backupFolder)
{
    auto entries = readList (backupFolder);
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) { return ! e.file.existsAsFile(); }),
                   entries.end());
    return entries;
}

std::optional<PendingBackups::Entry> PendingBackups::find (const juce::File& backupFolder,
                                                           const juce::StringArray& instrumentPorts)
{
    // The list's order decides, not the order of the ports: with several matches the newest backup
    // wins.
    for (auto& e : all (backupFolder))
        if (instrumentPorts.contains (e.instrument))
            return e;
    return std::nullopt;
}

bool PendingBackups::add (const juce::File& backupFolder, const juce::String& instrument, const juce::File& file,
                          juce::String& error)
{
    auto entries = all (backupFolder);
    // Either match removes an entry, so neither an instrument nor a file is ever listed twice by
    // this call.
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&] (const Entry& e) { return e.instrument == instrument || e.file == file; }),
                   entries.end());
    entries.insert (entries.begin(), { instrument, file });
    return writeList (backupFolder, entries, error);
}

void PendingBackups::done (const juce::File& backupFolder, const juce::File& file)
{
    auto entries = all (backupFolder);
    const auto before = entries.size();
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.file == file; }),
                   entries.end());
    juce::String ignored;
    // A file that was not listed leaves the disk untouched.
    if (entries.size() != before)
        writeList (backupFolder, entries, ignored);
}

juce::String PendingBackups::restoreCommand (const juce::File& file)
{
    return "zelphoran restore " + ShellQuote::path (file.getFullPathName());
}
