// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHelp.h"

namespace ZelphoranTool
{
// Names and words come from the settings table; the two lines on the curves are fixed text, and a
// new curve needs its explanation added here.
juce::String settingsHelp()
{
    juce::String text = "settings and their values:\n";
    for (auto& s : SettingTable::all())
        text << "  " << juce::String (s.name).paddedRight (' ', 18) << s.words().joinIntoString (", ") << "\n";
    text << "The curves: linear; logarithmic rises fast then flattens (loud early, for a light touch);\n"
            "exponential rises slowly then steeply (for a firm touch).\n";
    return text;
}

const Command* commandNamed (const juce::String& name)
{
    // The match is case-sensitive and takes no abbreviations. The pointer refers into the command
    // table itself, so it is good only while that table stays unchanged.
    for (auto& c : commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

juce::StringArray commandNames()
{
    // These two are written out by hand, here and in usage, outside the loops over the table.
    juce::StringArray names { "help", "version" };
    for (auto& c : commands())
        names.add (c.name);
    return names;
}

// The command lines follow the table, but the options and exit statuses are fixed text: a change
// to CommandLine::parse or to a status needs one here too.
juce::String usage()
{
    juce::String text = "usage: zelphoran [OPTIONS] COMMAND [ARGS...]\n";
    // Padding never cuts: a name with arguments longer than 25 characters pushes its summary to
    // the right.
    for (auto& c : commands())
        text << "  " << (juce::String (c.name) + " " + c.arguments).paddedRight (' ', 25) << c.summary << "\n";
    text << "  " << juce::String ("version").paddedRight (' ', 25)
         << "the program's version and its firmware file's\n"
         << "  " << juce::String ("help [COMMAND]").paddedRight (' ', 25) << "this text, or a command's own\n"
         << "options (anywhere on the line; -- ends them):\n"
            "  --demo           a simulated instrument, which keeps its state between runs\n"
            "  --json           one JSON document with the result, or with the error\n"
            "  --port NAME      only the MIDI port whose name holds NAME (any case), or number NAME of list\n"
            "  --timeout MS     how long to wait for an answer (default 1000)\n"
            "  --yes, -y        update without asking;  --force  also to the same or an older version\n"
            "  --help, -h       help;  --version, -V  the version\n"
            "exit status: 0 done; 1 the instrument was not found, did not answer or is in its loader, or a "
            "file\n"
            "or the output could not be written; 2 bad arguments or a bad file; 3 no MIDI system on this\n"
            "computer (no device can show up); 130 interrupted (129 hang-up, 143 terminated)\n";
    return text;
}

juce::String commandHelp (const Command& c)
{
    // The space is left out when a command takes no arguments. An empty help falls back to the
    // summary plus a line end; a help text of its own must bring its line end with it.
    juce::String text = "zelphoran " + juce::String (c.name) + (juce::String (c.arguments).isEmpty() ? "" : " ")
                        + c.arguments + "\n" + (juce::String (c.help).isEmpty() ? juce::String (c.summary) + "\n" : c.help);
    if (juce::String (c.name) == "get" || juce::String (c.name) == "set")
        text << settingsHelp();
    return text;
}

} // namespace ZelphoranTool
