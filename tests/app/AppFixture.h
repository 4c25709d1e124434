// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UiTestSupport.h"
#include "app/zelphoranEditorApplication.h"
#include "midi/MidiService.h"
#include "platform/Clock.h"
#include "platform/QuitRequest.h"
#include "ScopedEnvironment.h"
#include "ScopedGlobals.h"
#include "ScriptedDesktopServices.h"
#include "sim/SimulatedZelphoran.h"
#include "ui/GUIAftertouchSelector.h"
#include "ui/GUIArpHold.h"
#include "ui/GUIInputGain.h"
#include "ui/GUIKeyboard.h"
#include "ui/GUILFO.h"
#include "ui/GUIMIDIChooser.h"
#include "ui/GUIVelocitySelector.h"
#include "ui/MainAppWindow.h"

#include <gtest/gtest.h>

/** The real application object on a virtual MIDI service, with scripted boxes. */
class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MidiService::setCurrent (&service);
        // A state folder of the test's own: what one test remembers (a chosen
        // instrument, a backup still pending) never reaches the next.
        ASSERT_TRUE (stateFolder.getFile().createDirectory().wasOk());
        stateEnvironment.set ("XDG_STATE_HOME", stateFolder.getFile().getFullPathName().toRawUTF8());
        stateEnvironment.set ("LOCALAPPDATA", stateFolder.getFile().getFullPathName().toRawUTF8());
    }

    void TearDown() override
    {
        if (app != nullptr)
        {
            app->shutdown();
            app.reset();
        }
        instrument.reset();
        MidiService::setCurrent (nullptr);
        stateFolder.getFile().deleteRecursively();
    }

    SimulatedZelphoran& plugInstrument()
    {
        instrument = std::make_unique<SimulatedZelphoran> (service, "Zelphoran MIDI 1");
        return *instrument;
    }

    void start()
    {
        app = std::make_unique<zelphoranEditorApplication>();
        // A real quit message would end the modal loops of every test after this one.
        app->quitHandler = [this] { ++quits; };
        app->initialise ({});
    }

    MainAppWindow& window() { return *app->getMainWindow(); }

    /** Waits until the connection has heard the instrument's Active Sensing: from then
        on its silence counts. */
    bool activeSenseHeard()
    {
        return UiTest::pumpUntil ([this] { return app->isActiveSenseHeard(); });
    }

    juce::String connectionText()
    {
        auto* label = UiTest::find<juce::Label> (window(), { 640, 2, 120, 24 });
        return label != nullptr ? label->getText() : juce::String ("(no label)");
    }

    juce::String firmwareText()
    {
        auto* tabs = UiTest::find<juce::TabbedComponent> (window());
        auto* label = tabs != nullptr ? UiTest::find<juce::Label> (*tabs->getTabContentComponent (1), { 260, 238, 60, 26 })
                                      : nullptr;
        return label != nullptr ? label->getText() : juce::String ("(no label)");
    }

    /** The firmware tab's line for the file an update would install. */
    juce::String fileFirmwareText()
    {
        auto* tabs = UiTest::find<juce::TabbedComponent> (window());
        auto* label = tabs != nullptr
                          ? UiTest::find<juce::Label> (*tabs->getTabContentComponent (1), {260, 264, 90, 26})
                          : nullptr;
        return label != nullptr ? label->getText() : juce::String ("(no label)");
    }

    /** The commands (byte 8) of the get requests that reached the instrument, in order. */
    std::vector<int> getRequests() const
    {
        std::vector<int> result;
        for (auto& m : instrument->getReceived())
            if (m.isSysEx() && m.getRawDataSize() == 10 && m.getRawData()[1] == 0x00 && (m.getRawData()[8] % 2) == 0
                && m.getRawData()[8] >= 0x06)
                result.push_back (m.getRawData()[8]);
        return result;
    }

    int identityRequests() const
    {
        int count = 0;
        for (auto& m : instrument->getReceived())
            if (m.isSysEx() && m.getRawDataSize() == 6 && m.getRawData()[1] == 0x7e)
                ++count;
        return count;
    }

    /** Does the lever or knob button show this embedded picture? */
    static bool shows (juce::ImageButton* button, const char* png, int size)
    {
        return button != nullptr && UiTest::samePixels (button->getNormalImage(), UiTest::decode (png, size));
    }

    ScopedGlobals globals;   // first made, last gone: puts back what the test changed
    const juce::TemporaryFile stateFolder;
    ScopedEnvironment stateEnvironment;
    VirtualMidiService service;
    std::unique_ptr<SimulatedZelphoran> instrument;
    ScriptedDesktopServices desktop;
    std::unique_ptr<zelphoranEditorApplication> app;
    int quits = 0;   // times the application ended the program
};
