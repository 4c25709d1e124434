// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument's state file, as `zelphoran --demo` and
// zelphoran-instrument --state read it at start (InstrumentState::read).
//
// Promises: what it takes from any text is only the nine settings with values they
// take, a firmware version of four numbers 0 to 255 that stand in the file as such,
// and the loader flag; text that is no JSON object gives nothing at all.

#include "FuzzCheck.h"
#include "sim/InstrumentState.h"
#include "protocol/SettingTable.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 ((const char*) data, (int) size);
    const auto state = InstrumentState::read (text);

    for (auto& [command, value] : state.settings)
    {
        auto* setting = SettingTable::bySetCommand (command);
        FUZZ_CHECK (setting != nullptr && setting->takes (value));
    }

    // A number of 19 digits, or an exponent of 10, overflows JUCE's JSON reader: a text
    // with a run of more than 9 digits is no state, and is not given to the reader here
    // either.
    int run = 0, longest = 0;
    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        if (c == 0)
            break;
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    if (longest > 9)
    {
        FUZZ_CHECK (state.settings.empty() && ! state.hasFirmware && ! state.inLoader);
        return 0;
    }

    const auto parsed = juce::JSON::parse (text);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
    {
        FUZZ_CHECK (state.settings.empty() && ! state.hasFirmware && ! state.inLoader);
        return 0;
    }

    // Each value taken is the whole number the file gives that setting.
    if (auto* settings = object->getProperty ("settings").getDynamicObject())
        for (auto& [command, value] : state.settings)
        {
            const auto v = settings->getProperty (SettingTable::bySetCommand (command)->name);
            FUZZ_CHECK ((v.isInt() || v.isInt64()) && (juce::int64) v == value);
        }
    else
        FUZZ_CHECK (state.settings.empty());

    if (state.hasFirmware)
    {
        const auto written = object->getProperty ("firmware").toString();
        const auto parts = juce::StringArray::fromTokens (written, ".", {});
        FUZZ_CHECK (parts.size() == 4);
        for (int i = 0; i < 4; ++i)
            FUZZ_CHECK (parts[i].getIntValue() == state.firmware[i] && parts[i].containsOnly ("0123456789"));
    }

    // The same text read again says the same.
    const auto again = InstrumentState::read (text);
    FUZZ_CHECK (again.settings == state.settings && again.hasFirmware == state.hasFirmware
                && again.inLoader == state.inLoader && state.firmware == again.firmware);
    return 0;
}
