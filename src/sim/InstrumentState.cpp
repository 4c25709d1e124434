// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentState.h"

#include "protocol/SettingTable.h"
#include "sim/SimulatedZelphoran.h"

InstrumentState InstrumentState::read (const juce::String& text)
{
    InstrumentState state;

    // JUCE's JSON reader adds up digits unchecked: those of a whole number in 64 bits
    // (19 digits or more overflow, which is undefined and wraps: 18446744073709551621
    // would read as 5), those of an exponent in an int (10 digits or more: 1e0333333333).
    // No state file holds a number of even 10 digits.
    int digitsInARow = 0;
    // Counted as the reader sees the characters (getAndAdvance, which also stops at the
    // end of a broken sequence, and reads a stray byte B8 as the digit 8).
    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        if (c == 0)
            break;
        if ((digitsInARow = (c >= '0' && c <= '9') ? digitsInARow + 1 : 0) > 9)
        {
            state.problem = "it holds a number of ten digits or more";
            return state;
        }
    }

    juce::var parsed;
    if (const auto result = juce::JSON::parse (text, parsed); result.failed())
    {
        state.problem = result.getErrorMessage();
        return state;
    }
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
    {
        state.problem = "it holds no state";
        return state;
    }

    // Only whole numbers are values: converting a fraction or a number out of the int
    // range (1e300) to int is undefined.
    if (auto* values = object->getProperty ("settings").getDynamicObject())
        for (auto& s : SettingTable::all())
            if (const auto v = values->getProperty (s.name); v.isInt() || v.isInt64())
                if (const auto value = (juce::int64) v; value >= 0 && value <= 255 && s.takes ((unsigned char) value))
                    state.settings[s.setCommand] = (unsigned char) value;

    // Each part a number from 0 to 255, as the instrument reports it: "1.0.300.1" is
    // no version, not 1.0.44.1.
    const auto version = FirmwareVersion::fromText (object->getProperty ("firmware").toString());
    state.hasFirmware = version.has_value();
    state.firmware = version.value_or (FirmwareVersion());

    state.inLoader = (bool) object->getProperty ("inLoader");
    return state;
}

void InstrumentState::applyTo (SimulatedZelphoran& instrument) const
{
    for (auto& [command, value] : settings)
        instrument.setSetting ((SimulatedZelphoran::Setting) command, value);

    if (hasFirmware)
        instrument.setFirmwareVersion (firmware[0], firmware[1], firmware[2], firmware[3]);

    if (inLoader)
        instrument.startInLoader();
}

juce::String InstrumentState::textOf (const SimulatedZelphoran& instrument)
{
    auto values = std::make_unique<juce::DynamicObject>();
    for (auto& s : SettingTable::all())
        values->setProperty (s.name, (int) instrument.getSetting ((SimulatedZelphoran::Setting) s.setCommand));

    auto state = std::make_unique<juce::DynamicObject>();
    state->setProperty ("settings", juce::var (values.release()));
    state->setProperty ("firmware", instrument.getFirmwareVersion());
    // Rebooting into the loader counts as being there: that is where it comes up.
    const auto mode = instrument.getMode();
    state->setProperty ("inLoader", mode == SimulatedZelphoran::Mode::loader || mode == SimulatedZelphoran::Mode::rebooting);
    return juce::JSON::toString (juce::var (state.release()));
}
