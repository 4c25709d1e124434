// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tool.h"

#include "ToolJson.h"
#include "platform/FileOutput.h"
#include "protocol/SettingsFile.h"

namespace ZelphoranTool
{
// Refuses what cannot work, opens the output, reads the settings, then writes one frame for each.
// A failure at any step returns its status at once, so the success report comes only after a
// complete write.
int Tool::backup (const juce::StringArray& arguments)
{
    const auto& path = arguments[0];
    if (path != "-" && juce::File::getCurrentWorkingDirectory().getChildFile (path).isDirectory())
        return bad (path + " is a folder");
    if (path == "-" && context.outputIsTerminal)
        return bad ("backup - writes SysEx bytes to the standard output, which is a terminal: redirect it or name a file");
    if (path == "-" && options.json)
        return bad ("backup - and --json would both use the standard output");

    // Before the instrument is asked anything: a file that cannot be written is
    // known now, not after the read.
    FileOutput output;
    juce::String error;
    if (! output.open (path, error))
        return fail ("cannot write " + path + ": " + error);

    // The order of this list is the order of the frames in the file, and values[i] belongs to
    // all[i] throughout.
    const auto all = allSettings();
    std::vector<unsigned char> values;
    if (const int status = readFromInstrument (all, values); status != done)
        return status;

    juce::MemoryBlock data;
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto frame = SettingsFile::makeFrame (*all[i], values[i]);
        data.append (frame.data(), frame.size());
    }

    if (! output.write (data.getData(), data.getSize(), error))
        return fail ("cannot write " + output.describe() + ": " + error);

    if (options.json)
    {
        // The juce::var made from a DynamicObject shares its ownership by reference count, so
        // neither object here is deleted by hand.
        auto* o = new juce::DynamicObject();
        o->setProperty ("file", output.describe());
        auto* settings = new juce::DynamicObject();
        for (size_t i = 0; i < all.size(); ++i)
            settings->setProperty (all[i]->name, jsonValue (*all[i], values[i]));
        o->setProperty ("settings", juce::var (settings));
        print (juce::var (o));
    }
    else if (! output.isStandardOutput())
    {
        // With - the standard output already carries the frames, so no message is added to them.
        context.out ("Saved the nine settings to " + output.describe() + "\n");
    }
    return done;
}

void Tool::readRestoreInput (const juce::StringArray& arguments)
{
    // Set even when the read fails, so that restore reports the stored error and does not read a
    // second time; a standard input already consumed would give nothing more.
    restoreInput.read = true;
    // A settings file is small; anything much larger is not one.
    restoreInput.ok = readWholeFile (arguments[0], restoreInput.data, restoreInput.error, (size_t) 1 << 20,
                                     "too large for a settings file");
}

int Tool::restore (const juce::StringArray& arguments)
{
    const auto& path = arguments[0];
    const auto name = path == "-" ? juce::String ("the standard input") : path;
    if (! restoreInput.read)
        readRestoreInput (arguments);
    if (! restoreInput.ok)
        return bad ("cannot read " + name + ": " + restoreInput.error);
    const auto& data = restoreInput.data;

    // Every frame is checked before anything is sent.
    std::vector<SettingsFile::Frame> frames;
    juce::String problem;
    const auto fileName =
        path == "-" ? name : juce::File::getCurrentWorkingDirectory().getChildFile (path).getFileName();
    // A bad file ends the command here, before find has looked for the instrument.
    if (! SettingsFile::parse (data, frames, problem))
        return bad (fileName + ": " + problem);

    Session session;
    if (const int status = find (session, Want::firmware, true); status != done)
        return status;

    // Frames go out in file order, repeats included. A failed send stops the loop, and the frames
    // before it have already been handed to the port.
    for (auto& f : frames)
        if (! session.output->sendMessageNow (juce::MidiMessage (f.bytes.data(), (int) f.bytes.size(), 0.0)))
            return notSent (session, f.setting->name);

    // The last frame of a setting is the one the instrument keeps.
    std::vector<const SettingInfo*> settings;
    std::vector<unsigned char> values;
    for (auto& s : SettingTable::all())
    {
        // Walking backwards meets the last frame first. If a file sets A to 1, B to 2 and A to 3,
        // the search for A stops at 3, which is the value the read-back must expect.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        {
            // Settings are compared by address, here and in the search for missing ones below, so
            // every pointer must refer to the same table entries and not to copies.
            if (it->setting == &s)
            {
                settings.push_back (&s);
                values.push_back (it->value);
                break;
            }
        }
    }

    // A file of some of the settings leaves the others as they were: said, by name.
    juce::StringArray notInFile;
    for (auto* s : allSettings())
        if (std::find (settings.begin(), settings.end(), s) == settings.end())
            notInFile.add (s->name);
    if (!notInFile.isEmpty())
        context.err ("zelphoran: " + fileName + " holds " + juce::String ((int)settings.size()) +
                     " of the nine settings; " + notInFile.joinIntoString (", ") +
                     (notInFile.size() == 1 ? " was" : " were") + " not changed\n");

    // The exit status comes from the read-back: a successful send alone does not make the restore
    // a success.
    return readBackAndCompare (session, settings, values, "restore", notInFile);
}
} // namespace ZelphoranTool
