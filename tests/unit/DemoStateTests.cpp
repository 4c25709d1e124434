// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument's state file, as `zelphoran --demo` and zelphoran-instrument read it.

#include "cli/DemoDesk.h"
#include "cli/DemoStateLock.h"
#include "sim/InstrumentState.h"

#include <gtest/gtest.h>

TEST (DemoState, OnlyWholeKnownInRangeValuesAndAVersionOfFourBytesAreTaken)
{
    struct Case
    {
        const char* text;
        std::map<unsigned char, unsigned char> settings;
        bool hasFirmware;
        bool inLoader;
    };
    const Case cases[] = {
        { R"({"settings": {"midi-in": 16, "legato": 1}, "firmware": "1.0.0.9", "inLoader": true})", { { 0x05, 16 }, { 0x0d, 1 } }, true, true },
        // 261 is not 5, 1e300 and 1.5 are no whole numbers, -1 and "3" are no values.
        { R"({"settings": {"midi-in": 261, "legato": 1e300, "arp-hold": 1.5, "midi-out": -1, "audio-gate": "3"}})", {}, false, false },
        { R"({"settings": {"midi-out": 16}, "firmware": "1.0.300.1"})", {}, false, false },
        { R"({"firmware": "1.0..1"})", {}, false, false },
        { R"({"firmware": "1.0.2.1x"})", {}, false, false },
        { "not json", {}, false, false },
        { "[1, 2]", {}, false, false },
        // 2^64 + 5: JUCE's reader would wrap it to 5 (and overflow doing so).
        { R"({"settings": {"midi-in": 18446744073709551621}, "inLoader": true})", {}, false, false },
        // An exponent that overflows the reader's int.
        { R"({"settings": {"legato": 1}, "inLoader": 1e0333333333})", {}, false, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto state = InstrumentState::read (c.text);
        EXPECT_EQ (state.settings, c.settings);
        EXPECT_EQ (state.hasFirmware, c.hasFirmware);
        EXPECT_EQ (state.inLoader, c.inLoader);
    }
    const auto state = InstrumentState::read (R"({"firmware": "1.0.255.9"})");
    EXPECT_EQ (juce::String (state.firmware[0]) + "." + juce::String (state.firmware[2]) + "." + juce::String (state.firmware[3]), "1.255.9");
}

TEST (DemoState, ARunWaitsForTheLockAnotherRunHoldsAndSaysWhyOnce)
{
    // Two locks on the same state file in one process conflict as two runs do: flock
    // and LockFileEx lock the open file, not the process.
    const juce::TemporaryFile folder;
    const auto state = folder.getFile().getChildFile ("Synthés/demo-instrument.json");

    juce::String error;
    auto first = std::make_unique<DemoStateLock> (state);
    ASSERT_TRUE (first->acquire ({}, [] { return false; }, error)) << error;

    DemoStateLock second (state);
    int told = 0, looks = 0;
    EXPECT_FALSE (second.acquire ([&] { ++told; }, [&] { return ++looks > 80; }, error));
    EXPECT_EQ (error, "interrupted");
    EXPECT_EQ (told, 1);

    // Once the first run has ended, the next one takes the lock at once.
    first.reset();
    told = 0;
    EXPECT_TRUE (second.acquire ([&] { ++told; }, [] { return false; }, error)) << error;
    EXPECT_EQ (told, 0);
    folder.getFile().deleteRecursively();
}

TEST (DemoState, ARunThatChangedNothingLeavesTheFileAsItWasAndAChangeIsWritten)
{
    const juce::TemporaryFile folder;
    const auto stateFile = folder.getFile().getChildFile ("demo-instrument.json");
    juce::String error;
    {
        DemoDesk desk (stateFile);
        ASSERT_TRUE (desk.finish (error)) << error;
    }
    ASSERT_TRUE (stateFile.existsAsFile());

    // A time the desk's own writing would not keep: the run that changed nothing wrote nothing.
    const juce::Time longAgo (2020, 0, 1, 12, 0);
    ASSERT_TRUE (stateFile.setLastModificationTime (longAgo));
    {
        DemoDesk desk (stateFile);
        ASSERT_TRUE (desk.finish (error)) << error;
    }
    EXPECT_EQ (stateFile.getLastModificationTime(), longAgo);

    {
        DemoDesk desk (stateFile);
        desk.getInstrument().setSetting (SimulatedZelphoran::legato, 1);
        ASSERT_TRUE (desk.finish (error)) << error;
    }
    EXPECT_NE (stateFile.getLastModificationTime(), longAgo);
    EXPECT_EQ (InstrumentState::read (stateFile.loadFileAsString()).settings.at (SimulatedZelphoran::legato), 1);
    folder.getFile().deleteRecursively();
}
