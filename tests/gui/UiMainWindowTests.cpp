// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a real (virtual) display: frame, lamp, setters, listeners, and a
// screenshot of each tab for people to look at.

#include "UiTestSupport.h"

#include "ZelphoranArt.h"
#include "ui/GUIAftertouchSelector.h"
#include "ui/GUIArpHold.h"
#include "ui/GUIEditorWindow.h"
#include "ui/GUIFirmwareTab.h"
#include "ui/GUIInputGain.h"
#include "ui/GUIKeyboard.h"
#include "ui/GUILFO.h"
#include "ui/GUIMIDIChooser.h"
#include "ui/GUIParametersTab.h"
#include "ui/GUIUpdater.h"
#include "ui/GUIVelocitySelector.h"
#include "ui/MainAppWindow.h"
#include "ui/SwitchButton.h"
#include "ui/TabbedComponentWarp.h"

#include <gtest/gtest.h>

namespace
{
juce::Image leverPicture (char position)
{
    switch (position)
    {
        case 'H': return UiTest::decode (ZelphoranArt::toggleSwith3_high_png, ZelphoranArt::toggleSwith3_high_pngSize);
        case 'C': return UiTest::decode (ZelphoranArt::toggleSwith3_center_png, ZelphoranArt::toggleSwith3_center_pngSize);
        default:  return UiTest::decode (ZelphoranArt::toggleSwith3_low_png, ZelphoranArt::toggleSwith3_low_pngSize);
    }
}

class UiMainWindow : public ::testing::Test
{
protected:
    UiMainWindow()
        : window (std::make_unique<MainAppWindow>()),
          editor (dynamic_cast<GUIEditorWindow*> (window->getContentComponent())),
          tabs (UiTest::find<TabbedComponentWarp> (*editor)),
          lamp (UiTest::find<SwitchButton> (*editor)),
          label (UiTest::find<juce::Label> (*editor, { 640, 2, 120, 24 })),
          parameters (dynamic_cast<GUIParametersTab*> (tabs->getTabContentComponent (0))),
          firmware (dynamic_cast<GUIFirmwareTab*> (tabs->getTabContentComponent (1)))
    {
    }

    juce::ImageButton* lever (juce::Component* owner) { return UiTest::onlyButton (*owner); }
    juce::ImageButton* modeLever() { return UiTest::find<juce::ImageButton> (*UiTest::find<GUIKeyboard> (*parameters), { 58, 129, 29, 65 }); }
    juce::ImageButton* legatoLever() { return UiTest::find<juce::ImageButton> (*UiTest::find<GUIKeyboard> (*parameters), { 152, 9, 29, 65 }); }

    juce::ImageButton* knob (const char* name)
    {
        for (auto* child : UiTest::find<GUIMIDIChooser> (*parameters)->getChildren())
            if (child->getName() == name)
                return dynamic_cast<juce::ImageButton*> (child);

        return nullptr;
    }

    /** The colour at the middle of the lamp as it is drawn now. */
    juce::Colour lampCentre()
    {
        const auto shot = lamp->createComponentSnapshot (lamp->getLocalBounds());
        return shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() / 2);
    }

    std::unique_ptr<MainAppWindow> window;
    GUIEditorWindow* editor;
    TabbedComponentWarp* tabs;
    SwitchButton* lamp;
    juce::Label* label;
    GUIParametersTab* parameters;
    GUIFirmwareTab* firmware;
    UiActionCollector collector;
};

TEST_F (UiMainWindow, HasItsTitleAndAFixedContentArea)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window->getName(), juce::JUCEApplicationBase::getInstance()->getApplicationName());
    EXPECT_TRUE (window->getName().startsWith ("Zelphoran Connection"));
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (editor->getWidth(), 793);
    EXPECT_EQ (editor->getHeight(), 433);
    EXPECT_EQ (tabs->getNumTabs(), 2);
    EXPECT_EQ (tabs->getTabNames(), juce::StringArray ("Configuration", "Firmware Update"));
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);
    EXPECT_EQ (label->getText(), "NOT Connected");
    EXPECT_FALSE (lamp->getToggleState());
}

TEST_F (UiMainWindow, OneClickOnTheLampSendsOneComiAndLightsNothingByItself)
{
    // The lamp shows the connection: a click asks for a search, and whatever the search
    // finds is what lights it. Lit green with "NOT Connected" beside it would be a lie.
    window->registerListener (&collector);

    UiTest::click (*lamp);
    ASSERT_TRUE (collector.waitFor (1));
    EXPECT_EQ (collector.drain(), juce::StringArray ("COMI "));
    EXPECT_FALSE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "NOT Connected");

    window->setConnectedState (true);
    UiTest::click (*lamp);
    ASSERT_TRUE (collector.waitFor (1));
    EXPECT_EQ (collector.drain(), juce::StringArray ("COMI "));
    EXPECT_TRUE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "Connected");
}

TEST_F (UiMainWindow, AnInstrumentWaitingInItsLoaderHasALampAndALabelOfItsOwn)
{
    window->registerListener (&collector);
    const auto unlit = lampCentre();

    window->setWaitingInLoader (true);
    EXPECT_EQ (label->getText(), "Firmware loader");
    const auto amber = lampCentre();
    EXPECT_GT (amber.getRed(), 180);
    EXPECT_GT (amber.getRed(), amber.getGreen() + 40);
    EXPECT_LT (amber.getBlue(), 120);
    EXPECT_TRUE (lamp->getStateText().contains ("firmware loader")) << lamp->getStateText();

    // Connected: green, and the loader's look cannot take that over.
    window->setConnectedState (true);
    window->setWaitingInLoader (true);
    EXPECT_EQ (label->getText(), "Connected");
    const auto green = lampCentre();
    EXPECT_GT (green.getGreen(), green.getRed());

    window->setConnectedState (false);
    EXPECT_EQ (lampCentre(), unlit);
    window->setWaitingInLoader (true);
    window->setWaitingInLoader (false);
    EXPECT_EQ (label->getText(), "NOT Connected");
    EXPECT_EQ (lampCentre(), unlit);
    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST_F (UiMainWindow, ConnectedStateLightsTheLampAndSetsTheLabelSilently)
{
    window->registerListener (&collector);
    const auto unlit = lampCentre();

    window->setConnectedState (true);
    EXPECT_TRUE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "Connected");
    const auto lit = lampCentre();
    EXPECT_GT (lit.getGreen(), 150);
    EXPECT_GT (lit.getGreen(), unlit.getGreen() + 60);

    window->setConnectedState (false);
    EXPECT_FALSE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "NOT Connected");
    EXPECT_EQ (lampCentre(), unlit);

    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST_F (UiMainWindow, EverySetterReachesItsControlWhileTheOtherTabIsShown)
{
    window->registerListener (&collector);

    tabs->setCurrentTabIndex (1);
    const struct
    {
        const char* name;
        std::function<void()> set;
        std::function<juce::ImageButton*()> control;
        juce::Image expected;
    } cases[] = {
        { "gate", [&] { window->setAudioGateThreshold (2); }, [&] { return lever (UiTest::find<GUIInputGain> (*parameters)); }, leverPicture ('L') },
        { "mode", [&] { window->setKeyboardMode (2); }, [&] { return modeLever(); }, leverPicture ('H') },
        { "legato", [&] { window->setLegatoState (1); }, [&] { return legatoLever(); }, leverPicture ('H') },
        { "lfo", [&] { window->setLFORetrig (true); }, [&] { return lever (UiTest::find<GUILFO> (*parameters)); }, leverPicture ('H') },
        { "velocity", [&] { window->setVelocityCurbNum (1); }, [&] { return lever (UiTest::find<GUIVelocitySelector> (*parameters)); }, leverPicture ('C') },
        { "aftertouch", [&] { window->setAftertouchCurbNum (2); }, [&] { return lever (UiTest::find<GUIAftertouchSelector> (*parameters)); }, leverPicture ('L') },
        { "arp", [&] { window->setArpHold (true); }, [&] { return lever (UiTest::find<GUIArpHold> (*parameters)); }, leverPicture ('H') },
        { "receive", [&] { window->setChannelIn (16); }, [&] { return knob ("mMidiInKnob"); }, GUIMIDIChooser::getKnobFrame (1) },
        { "transmit", [&] { window->setChannelOut (15); }, [&] { return knob ("mMidiOutKnob"); }, GUIMIDIChooser::getKnobFrame (17) },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (UiTest::samePixels (c.control()->getNormalImage(), c.expected)) << c.name << " already showed it";
        c.set();
        EXPECT_TRUE (UiTest::samePixels (c.control()->getNormalImage(), c.expected)) << c.name;
    }

    tabs->setCurrentTabIndex (0);
    window->SetFirmwareVersion (1, 0, 2, 1);
    EXPECT_EQ (UiTest::find<juce::Label> (*firmware, { 260, 238, 60, 26 })->getText(), "1.0.2.1");

    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST_F (UiMainWindow, SwitchingTabsSendsNothing)
{
    window->registerListener (&collector);

    for (int index : { 1, 0, 1 })
    {
        tabs->getTabbedButtonBar().getTabButton (index)->triggerClick();
        ASSERT_TRUE (UiTest::pumpUntil ([&] { return tabs->getCurrentTabIndex() == index; }));
    }

    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST_F (UiMainWindow, RegisterListenerReachesEveryControlThatBroadcasts)
{
    window->registerListener (&collector);

    const std::pair<std::function<juce::Button*()>, const char*> controls[] = {
        { [&] { return knob ("mMidiOutKnob"); }, "MOUT 1" },
        { [&] { return knob ("mMidiInKnob"); }, "MIN  1" },
        { [&] { return lever (UiTest::find<GUIInputGain> (*parameters)); }, "INGN 1" },
        { [&] { return modeLever(); }, "MKEY 1" },
        { [&] { return legatoLever(); }, "LKEY 1" },
        { [&] { return lever (UiTest::find<GUILFO> (*parameters)); }, "LFO  1" },
        { [&] { return lever (UiTest::find<GUIVelocitySelector> (*parameters)); }, "VELO 1" },
        { [&] { return lever (UiTest::find<GUIAftertouchSelector> (*parameters)); }, "AFTE 1" },
        { [&] { return lever (UiTest::find<GUIArpHold> (*parameters)); }, "ARP  1" },
        { [&] { return lever (UiTest::find<GUIUpdater> (*firmware)); }, "FIRM " },
        { [&] { return lamp; }, "COMI " },
    };

    for (const auto& [control, message] : controls)
    {
        UiTest::click (*control());
        ASSERT_TRUE (collector.waitFor (1)) << message;
        EXPECT_EQ (collector.drain(), juce::StringArray (message));
    }
}

TEST_F (UiMainWindow, EachTabShowsItsOwnPanelAndLeavesAFaithfulScreenshot)
{
    const juce::File folder (ZELPHORAN_TEST_OUTPUT_DIR);
    ASSERT_TRUE (folder.createDirectory());

    window->SetFirmwareVersion (1, 0, 2, 1);
    window->setConnectedState (true);
    window->setAudioGateThreshold (1);
    window->setLegatoState (1);
    window->setVelocityCurbNum (1);
    window->setAftertouchCurbNum (2);
    window->setChannelIn (16);

    const char* names[] = { "ui-configuration-tab.png", "ui-firmware-update-tab.png" };
    juce::Image shots[2];

    for (int index = 0; index < 2; ++index)
    {
        tabs->setCurrentTabIndex (index);
        shots[index] = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (names[index]);
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shots[index], out));
        }
        // What is left for people to look at is what the window drew, pixel for pixel.
        EXPECT_TRUE (UiTest::samePixels (juce::ImageFileFormat::loadFrom (file), shots[index])) << file.getFullPathName();
    }

    // Below the tab bar each tab draws its own panel; the lamp and its label above stay.
    const juce::Rectangle<int> content (0, 40, 793, 300), lampArea (640, 0, 153, 28);
    EXPECT_FALSE (UiTest::samePixels (shots[0].getClippedImage (content), shots[1].getClippedImage (content)));
    EXPECT_TRUE (UiTest::samePixels (shots[0].getClippedImage (lampArea), shots[1].getClippedImage (lampArea)));
}
} // namespace
