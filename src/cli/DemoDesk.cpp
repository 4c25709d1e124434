// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoDesk.h"

#include "FileOutput.h"
#include "firmware/FirmwareLocation.h"

#include "protocol/SettingTable.h"

namespace
{
SimulatedDesk::Options deskOptions()
{
    SimulatedDesk::Options options;
    // Each answer takes a moment, as over a USB link.
    options.answerDelayMs = 2;
    options.rebootDelayMs = 1000;
    // A person restarts the instrument once the upload is over.
    options.autoRestartAfterUploadMs = 500;
    return options;
}
} // namespace

DemoDesk::DemoDesk (const juce::File& file)
    : stateFile (file), desk (deskOptions()), instrument (desk.getInstrument())
{
    // The instrument's own defaults when nothing was saved yet.
    instrument->setSetting (SimulatedZelphoran::channelIn, 16);
    instrument->setSetting (SimulatedZelphoran::channelOut, 0);
    instrument->setSetting (SimulatedZelphoran::audioGateThreshold, 1);
    instrument->setSetting (SimulatedZelphoran::keyboardMode, 0);
    instrument->setSetting (SimulatedZelphoran::legato, 0);
    instrument->setSetting (SimulatedZelphoran::lfoRetrig, 1);
    instrument->setSetting (SimulatedZelphoran::velocityCurve, 0);
    instrument->setSetting (SimulatedZelphoran::aftertouchCurve, 0);
    instrument->setSetting (SimulatedZelphoran::arpHold, 0);
    instrument->setFirmwareVersion (1, 0, 0, 9);
    // Its new firmware starts from these, as a real instrument's may after an update.
    instrument->resetSettingsOnNewFirmware (true);

    load();
}

bool DemoDesk::finish (juce::String& error)
{
    // A message sent just before the end (a restart into the loader, a setting) is on
    // its way: a real instrument takes it although the program has gone.
    instrument->waitUntilMessagesTaken (1000);

    // A completed upload: the person at the desk restarts the instrument, as the tool asks.
    if (instrument->isUploadComplete() && instrument->getMode() == SimulatedZelphoran::Mode::loader)
        instrument->restart();

    return save (error);
}

juce::File DemoDesk::defaultStateFile()
{
    return FirmwareLocation::stateFolder().getChildFile ("demo-instrument.json");
}

void DemoDesk::load()
{
    // No state yet: a new instrument. A state that cannot be read: a new instrument
    // too, but the person is told, since the state they left is lost.
    if (! stateFile.exists())
        return;
    if (stateFile.isDirectory())
    {
        loadProblem = "it is a folder";
        return;
    }

    const auto state = readState (stateFile.loadFileAsString());
    loadProblem = state.problem;

    for (auto& [command, value] : state.settings)
        instrument->setSetting ((SimulatedZelphoran::Setting) command, value);

    if (state.hasFirmware)
        instrument->setFirmwareVersion (state.firmware[0], state.firmware[1], state.firmware[2], state.firmware[3]);

    if (state.inLoader)
        instrument->startInLoader();
}

DemoDesk::State DemoDesk::readState (const juce::String& text)
{
    State state;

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
    if (auto* settings = object->getProperty ("settings").getDynamicObject())
        for (auto& s : SettingTable::all())
            if (const auto v = settings->getProperty (s.name); v.isInt() || v.isInt64())
                if (const auto value = (juce::int64) v; value >= 0 && value <= 255 && s.takes ((unsigned char) value))
                    state.settings[s.setCommand] = (unsigned char) value;

    // Each part a number from 0 to 255, as the instrument reports it: "1.0.300.1" is
    // no version, not 1.0.44.1.
    const auto version = juce::StringArray::fromTokens (object->getProperty ("firmware").toString(), ".", {});
    state.hasFirmware = version.size() == 4;
    for (int i = 0; i < version.size() && state.hasFirmware; ++i)
    {
        const auto& part = version[i];
        state.hasFirmware = part.isNotEmpty() && part.length() <= 3 && part.containsOnly ("0123456789") && part.getIntValue() <= 255;
        state.firmware[i] = (unsigned char) part.getIntValue();
    }
    if (! state.hasFirmware)
        std::fill (std::begin (state.firmware), std::end (state.firmware), 0);

    state.inLoader = (bool) object->getProperty ("inLoader");
    return state;
}

bool DemoDesk::save (juce::String& error) const
{
    auto settings = std::make_unique<juce::DynamicObject>();
    for (auto& s : SettingTable::all())
        settings->setProperty (s.name, (int) instrument->getSetting ((SimulatedZelphoran::Setting) s.setCommand));

    auto state = std::make_unique<juce::DynamicObject>();
    state->setProperty ("settings", juce::var (settings.release()));
    state->setProperty ("firmware", instrument->getFirmwareVersion());
    // Rebooting into the loader counts as being there: that is where it comes up.
    const auto mode = instrument->getMode();
    state->setProperty ("inLoader", mode == SimulatedZelphoran::Mode::loader || mode == SimulatedZelphoran::Mode::rebooting);

    // Another run may make the folder, or one above it, at the same moment.
    if (! FileOutput::makeFolder (stateFile.getParentDirectory(), error))
        return false;

    // Replaced whole or not at all.
    FileOutput output;
    const auto text = juce::JSON::toString (juce::var (state.release()));
    return output.open (stateFile.getFullPathName(), error) && output.write (text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
}
