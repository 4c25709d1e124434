// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tool.h"

#include "ToolJson.h"

namespace
{
/** A setting by its name, in any case. */
const SettingInfo* settingNamed (const juce::String& name)
{
    for (auto& s : SettingTable::all())
        if (name.equalsIgnoreCase (s.name))
            return &s;
    return nullptr;
}

juce::StringArray settingNames()
{
    juce::StringArray names;
    for (auto& s : SettingTable::all())
        names.add (s.name);
    return names;
}
} // namespace

namespace ZelphoranTool
{
int Tool::get (const juce::StringArray& names)
{
    // In the order asked; all nine in the editor's order when none are named.
    std::vector<const SettingInfo*> wanted;
    for (auto& name : names)
    {
        // Every name is resolved before the instrument is looked for, so one unknown name ends the
        // command without opening a port.
        auto* s = settingNamed (name);
        if (s == nullptr)
            return bad ("'" + name + "' is not a setting" + suggestion (name, settingNames()) + " (see zelphoran help get)");
        wanted.push_back (s);
    }
    if (names.isEmpty())
        for (auto& s : SettingTable::all())
            wanted.push_back (&s);

    std::vector<unsigned char> values;
    // From here values[i] belongs to wanted[i]. A name asked for twice is in both lists twice: the
    // text output prints it twice, while the JSON object holds it once.
    if (const int status = readFromInstrument (wanted, values); status != done)
        return status;

    if (options.json)
    {
        auto* o = new juce::DynamicObject();
        for (size_t i = 0; i < wanted.size(); ++i)
            o->setProperty (wanted[i]->name, jsonValue (*wanted[i], values[i]));
        print (juce::var (o));
        return done;
    }

    for (size_t i = 0; i < wanted.size(); ++i)
        context.out (juce::String (wanted[i]->name) + "=" + wordOf (*wanted[i], values[i]) + "\n");
    return done;
}

int Tool::set (const juce::StringArray& assignments)
{
    std::vector<const SettingInfo*> settings;
    std::vector<unsigned char> values;
    for (auto& a : assignments)
    {
        // The split is at the first "=", so "a=b=c" gives the name "a" and the word "b=c". Without
        // any "=" the name is the whole argument, which is why the missing sign is reported before
        // the unknown name.
        const auto name = a.upToFirstOccurrenceOf ("=", false, false);
        auto* s = settingNamed (name);
        if (! a.contains ("="))
            return bad ("'" + a + "' is not SETTING=VALUE (see zelphoran help set)");
        if (s == nullptr)
            return bad ("'" + name + "' is not a setting" + suggestion (name, settingNames()) + " (see zelphoran help set)");
        const auto word = a.fromFirstOccurrenceOf ("=", false, false);
        // Kept as an int until it is checked: -1 stands for no match, and as an unsigned char it
        // would become 255.
        const int value = valueNamed (*s, word);
        if (value < 0)
            return bad ("'" + a + "': " + s->name + " takes " + s->words().joinIntoString (", ")
                        + suggestion (word, s->words()));

        // A setting named twice: the last value wins, as in a settings file.
        if (auto it = std::find (settings.begin(), settings.end(), s); it != settings.end())
        {
            // The setting keeps its first place in the order of sending: "a=1 b=2 a=3" sends a=3,
            // then b=2.
            values[(size_t) (it - settings.begin())] = (unsigned char) value;
            continue;
        }
        settings.push_back (s);
        values.push_back ((unsigned char) value);
    }

    // The ports are opened only after the whole line has been understood, so a mistake in the last
    // assignment leaves the earlier ones unsent.
    Session session;
    if (const int status = find (session, Want::firmware, true); status != done)
        return status;

    // Sending stops at the first failure; the settings before it have already gone out and are not
    // taken back.
    for (size_t i = 0; i < settings.size(); ++i)
        if (! settings[i]->set (session.output.get(), values[i]))
            return notSent (session, settings[i]->name);

    return readBackAndCompare (session, settings, values, "set");
}

// Reads the whole table back, not only what was written, and compares each written setting with
// its answer. settings and wanted run in parallel, so wanted[k] is the value sent for settings[k].
// The action is a word for the messages, and "restore" also adds the notInFile list to the
// document.
int Tool::readBackAndCompare (Session& session, const std::vector<const SettingInfo*>& settings,
                              const std::vector<unsigned char>& wanted, const juce::String& action,
                              const juce::StringArray& notInFile)
{
    const auto all = allSettings();

    std::vector<unsigned char> now;
    if (! readSettings (session, all, now))
        return interruptedOr (failed);

    int differences = 0;
    // Both objects start as bare pointers. Once wrapped in a var below, the inner one belongs to
    // the document; the document itself is either handed to a var for printing or deleted by hand,
    // which releases the inner one too.
    auto* document = new juce::DynamicObject();
    auto* read = new juce::DynamicObject();
    juce::Array<juce::var> refused;
    for (size_t i = 0; i < all.size(); ++i)
    {
        read->setProperty (all[i]->name, jsonValue (*all[i], now[i]));
        for (size_t k = 0; k < settings.size(); ++k)
        {
            // Settings are matched by address, so both lists must point into the same table.
            if (settings[k] == all[i] && wanted[k] != now[i])
            {
                ++differences;
                refused.add (all[i]->name);
                context.err (juce::String ("zelphoran: ") + all[i]->name + " is " + wordOf (*all[i], now[i])
                             + " after the " + action + ", not " + wordOf (*all[i], wanted[k]) + "\n");
            }
        }
        if (! options.json)
            context.out (juce::String (all[i]->name) + "=" + wordOf (*all[i], now[i]) + "\n");
    }

    document->setProperty ("settings", juce::var (read));
    document->setProperty ("notTaken", refused);
    if (action == "restore")
    {
        juce::Array<juce::var> left;
        for (auto& n : notInFile)
            left.add (n);
        document->setProperty ("notInFile", left);
    }
    if (options.json)
        print (juce::var (document));
    else
        delete document;
    // One value not taken is enough to fail the command, although all the values have been printed
    // by then.
    return differences == 0 ? done : failed;
}
} // namespace ZelphoranTool
