// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolOptions.h"

namespace
{
/** Levenshtein distance, for "did you mean". */
int distance (const juce::String& a, const juce::String& b)
{
    // One row of the usual table is enough: before each pass it holds the distances from the
    // previous prefix of a to every prefix of b. The extra place is for the empty prefix.
    std::vector<int> row ((size_t) b.length() + 1);
    for (int j = 0; j <= b.length(); ++j)
        row[(size_t) j] = j;
    for (int i = 1; i <= a.length(); ++i)
    {
        // Keeps the previous row's value from one column back, which the loop overwrites before
        // the next column needs it.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const int above = row[(size_t) j];
            const int cost = juce::CharacterFunctions::toLowerCase (a[i - 1]) == juce::CharacterFunctions::toLowerCase (b[j - 1]) ? 0 : 1;
            row[(size_t) j] = juce::jmin (above + 1, row[(size_t) j - 1] + 1, diagonal + cost);
            diagonal = above;
        }
    }
    return row[(size_t) b.length()];
}
} // namespace

namespace ZelphoranTool
{
// Tries beginnings first, then spelling. The result is ready to append to an error message, and is
// empty when nothing is near enough.
juce::String suggestion (const juce::String& word, const juce::StringArray& names)
{
    // The start of one or more of them: those.
    const auto starting = namesStartingWith (word, names);
    // More than three matches would make a poor hint, so they fall through to the spelling search.
    // Three are joined as "a, b or c".
    if (!starting.isEmpty() && starting.size() <= 3)
    {
        auto words = starting;
        const auto last = words[words.size() - 1];
        words.remove (words.size() - 1);
        return "; did you mean " + (words.isEmpty() ? last : words.joinIntoString (", ") + " or " + last) +
               "?";
    }

    juce::String best;
    // The comparison below is strict, so 3 admits a distance of 2 at most, and the earlier name
    // wins a tie.
    int bestDistance = 3;
    const auto isNumber = [] (const juce::String& w)
    { return w.isNotEmpty() && w.containsOnly ("0123456789"); };
    for (auto& n : names)
    {
        // 17 is no misspelt 1: a channel out of range is told by the list of channels.
        if (isNumber (word) && isNumber (n))
            continue;
        const int d = distance (word, n);
        // Short names allow fewer slips. For "monitor" the limit is 7 / 3 = 2, so "monitro", at
        // distance 2, is suggested; for "get" it is 1, so "gets" passes but "gte", at distance 2,
        // does not.
        if (d < bestDistance && d <= juce::jmax (1, n.length() / 3))
        {
            best = n;
            bestDistance = d;
        }
    }
    return best.isEmpty() ? juce::String() : "; did you mean " + best + "?";
}

juce::StringArray namesStartingWith (const juce::String& start, const juce::StringArray& names)
{
    juce::StringArray found;
    // An empty start would match every name, so it finds none.
    if (start.isNotEmpty())
        for (auto& n : names)
            if (n.startsWithIgnoreCase (start))
                found.add (n);
    return found;
}

int valueNamed (const SettingInfo& setting, const juce::String& word)
{
    // The exact word goes first: with both 1 and 10 in a list, "1" would otherwise be ambiguous as
    // a beginning.
    const int exact = setting.valueFor (word);
    if (exact >= 0)
        return exact;

    // "log" for logarithmic, "ex" for exponential, "al" for all; "l" (linear or
    // logarithmic) is no one value.
    const auto starting = namesStartingWith (word.trim(), setting.words());
    return starting.size() == 1 ? setting.valueFor (starting[0]) : -1;
}

// Fills the options and the remaining arguments from left to right; a repeated --port or --timeout
// replaces the earlier value. On the first error it prints the reason and returns false, with what
// came before already stored.
bool CommandLine::parse (const juce::StringArray& arguments, Context& context)
{
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& a = arguments[i];
        // Takes both --port=NAME and --port NAME. The second form advances the loop's own i, so
        // the value is not parsed again as an argument, even if it starts with a dash. A missing
        // value becomes an empty string, which both callers refuse.
        auto value = [&] (const char* option, juce::String& into)
        {
            if (a.startsWith (juce::String (option) + "="))
            {
                into = a.fromFirstOccurrenceOf ("=", false, false);
                return true;
            }
            if (a != option)
                return false;
            into = i + 1 < arguments.size() ? arguments[++i] : juce::String();
            return true;
        };

        juce::String text;
        // A lone - is an argument, since backup and restore use it for the standard streams. After
        // -- even words with a dash land here.
        if (optionsEnded || a == "-" || ! a.startsWith ("-"))
            rest.add (a);
        else if (a == "--")
            optionsEnded = true;
        else if (a == "--demo")
            demo = true;
        else if (a == "--json")
            options.json = true;
        else if (a == "--help" || a == "-h")
            help = true;
        else if (a == "--version" || a == "-V")
            version = true;
        else if (a == "--yes" || a == "-y")
            options.yes = true;
        else if (a == "--force")
            options.force = true;
        else if (value ("--port", text))
        {
            if (text.isEmpty())
            {
                context.err ("zelphoran: --port needs a port's name or number\n");
                return false;
            }
            options.search.port = text;
        }
        else if (value ("--timeout", text))
        {
            // containsOnly is true for an empty string, hence the separate test. The digits rule
            // out a sign, and the last test refuses 0.
            if (! text.containsOnly ("0123456789") || text.isEmpty() || text.getIntValue() <= 0)
            {
                context.err ("zelphoran: --timeout needs a number of milliseconds\n");
                return false;
            }
            options.search.timeoutMs = text.getIntValue();
        }
        else
        {
            // The names offered are a list of their own: a new option must be added there to be
            // suggested.
            context.err ("zelphoran: unknown option " + a
                         + suggestion (a, { "--demo", "--json", "--help", "--version", "--port", "--timeout", "--yes", "--force" })
                         + " (see zelphoran help)\n");
            return false;
        }
    }
    return true;
}
} // namespace ZelphoranTool
