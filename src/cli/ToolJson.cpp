// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolJson.h"

#include "Tool.h"

namespace ZelphoranTool
{
// Decides by the text, not by the kind of setting: digits alone become a JSON number, anything
// else a string. A value the setting does not take, say 200, has no word and so becomes the number
// 200.
juce::var jsonValue (const SettingInfo& s, unsigned char value)
{
    const auto word = s.takes (value) ? s.wordFor (value) : juce::String ((int) value);
    return word.containsOnly ("0123456789") ? juce::var (word.getIntValue()) : juce::var (word);
}

// The same choice as in jsonValue, but the result stays text.
juce::String wordOf (const SettingInfo& s, unsigned char value)
{
    return s.takes (value) ? s.wordFor (value) : juce::String ((int) value);
}

// Both lists run side by side: values must hold at least as many entries as settings, since the
// index is not checked.
juce::var settingsObject (const std::vector<const SettingInfo*>& settings, const std::vector<unsigned char>& values)
{
    auto* o = new juce::DynamicObject();
    for (size_t i = 0; i < settings.size(); ++i)
        o->setProperty (settings[i]->name, jsonValue (*settings[i], values[i]));
    return juce::var (o);
}

juce::String jsonText (const juce::var& document)
{
    return juce::JSON::toString (document, true) + "\n";
}

void Tool::print (const juce::var& document)
{
    context.out (jsonText (document));
}
} // namespace ZelphoranTool
