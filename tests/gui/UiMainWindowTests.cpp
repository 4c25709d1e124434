// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a real (virtual) display: frame, lamp, setters, listeners, and a
// screenshot of each tab for people to look at.

#include "ScopedEnvironment.h"
#include "UiTestSupport.h"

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
#include "ui/NativeDesktopServices.h"
#include "ui/PanelButton.h"
#include "ui/PanelLayout.h"
#include "ui/PanelLookAndFeel.h"
#include "ui/SwitchButton.h"
#include "ui/TabbedComponentWarp.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a fresh window and direct pointers to the parts it checks. A test acts through
// the window's setters or by clicking a control, then reads back the control's picture, its text
// or the messages in the collector. The collector hears nothing until the test passes it to
// registerListener, which is why tests that count messages start with that call.
class UiMainWindow : public ::testing::Test
{
protected:
    // Each pointer is found through the one before it: the window gives the editor, the editor
    // gives the tabs, lamp and label, and the tabs give the two pages. The label is picked by its
    // bounds, so moving it on the panel means changing the rectangle here too.
    UiMainWindow()
        : window (std::make_unique<MainAppWindow>()), editor (&window->getEditor()),
          tabs (UiTest::find<TabbedComponentWarp> (*editor)), lamp (UiTest::find<SwitchButton> (*editor)),
          label (UiTest::find<juce::Label> (*editor, {640, 2, 120, 24})),
          parameters (dynamic_cast<GUIParametersTab*> (tabs->getTabContentComponent (0))),
          firmware (dynamic_cast<GUIFirmwareTab*> (tabs->getTabContentComponent (1)))
    {
    }

    // Serves a control group that holds a single button; the owner is dereferenced, so it must
    // have been found.
    juce::ImageButton* lever (juce::Component* owner) { return UiTest::onlyButton (*owner); }
    // The keyboard group has two levers of the same type, so each is told apart by its bounds
    // inside that group and not by its type alone.
    juce::ImageButton* modeLever() { return UiTest::find<juce::ImageButton> (*UiTest::find<GUIKeyboard> (*parameters), { 58, 129, 29, 65 }); }
    juce::ImageButton* legatoLever() { return UiTest::find<juce::ImageButton> (*UiTest::find<GUIKeyboard> (*parameters), { 152, 9, 29, 65 }); }

    // Looks through the chooser's direct children by component name. The result is null when no
    // child has that name, and also when the child is not an image button, so tests that use the
    // pointer repeatedly assert it first.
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
        // The snapshot paints the lamp at once into an image, so the colour reflects the current
        // state without waiting for the display to repaint.
        const auto shot = lamp->createComponentSnapshot (lamp->getLocalBounds());
        return shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() / 2);
    }

    // Owns everything the raw pointers below point into. Members are initialised in the order they
    // are declared, so the window must stay first, the editor before the tabs, and the tabs before
    // the two pages.
    std::unique_ptr<MainAppWindow> window;
    GUIEditorWindow* editor;
    TabbedComponentWarp* tabs;
    SwitchButton* lamp;
    juce::Label* label;
    GUIParametersTab* parameters;
    GUIFirmwareTab* firmware;
    UiActionCollector collector;
};

TEST_F (UiMainWindow, HasItsTitleAndThePanelAtItsOwnSize)
{
    ASSERT_NE (editor, nullptr);
    // Needs a running JUCE application object, since the title is compared with the name that
    // object reports.
    EXPECT_EQ (window->getName(), juce::JUCEApplicationBase::getInstance()->getApplicationName());
    EXPECT_TRUE (window->getName().startsWith ("Zelphoran Connection"));
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (editor->getWidth(), 793);
    EXPECT_EQ (editor->getHeight(), 433);
    // At the panel's own size the content and the editor agree and no transform is applied. Once
    // the window grows, only the content does: the editor stays 793 wide and is scaled.
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 793);
    EXPECT_EQ (window->getContentComponent()->getBounds().getHeight(), 433);
    EXPECT_TRUE (editor->getTransform().isIdentity());
    // Larger (the panel scaled at its aspect ratio), never smaller than the panel.
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getConstrainer()->getMinimumWidth(), 793);
    EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), 433);
    EXPECT_EQ (window->getConstrainer()->getMaximumWidth(), 3 * 793);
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
    // A message is a code padded to four characters, a space, then the value if there is one. That
    // is why COMI ends in a space here and why shorter codes such as MIN have two spaces before
    // their number.
    EXPECT_EQ (collector.drain(), juce::StringArray ("COMI "));
    EXPECT_FALSE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "NOT Connected");

    // The same click is repeated from the lit state. A button that toggled itself would pass
    // neither half: it would light up in the first and go dark in this one.
    window->setConnectedState (true);
    UiTest::click (*lamp);
    ASSERT_TRUE (collector.waitFor (1));
    EXPECT_EQ (collector.drain(), juce::StringArray ("COMI "));
    EXPECT_TRUE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "Connected");
}

// Walks the lamp through its three looks: unlit, amber for the loader, green for connected.
// Connected wins over the loader, and none of the changes sends a message.
TEST_F (UiMainWindow, AnInstrumentWaitingInItsLoaderHasALampAndALabelOfItsOwn)
{
    window->registerListener (&collector);
    const auto unlit = lampCentre();

    window->setWaitingInLoader (true);
    EXPECT_EQ (label->getText(), "Firmware loader");
    const auto amber = lampCentre();
    // The limits describe a hue and not one exact colour: strong red, clearly more red than green,
    // little blue. For example 220, 150, 40 passes, while a green lamp fails on the second check.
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

    // The loader state was requested while connected. Disconnecting must lead to the plain unlit
    // lamp, so that earlier request may not come back as amber.
    window->setConnectedState (false);
    EXPECT_EQ (lampCentre(), unlit);
    window->setWaitingInLoader (true);
    window->setWaitingInLoader (false);
    EXPECT_EQ (label->getText(), "NOT Connected");
    EXPECT_EQ (lampCentre(), unlit);
    EXPECT_TRUE (collector.drain().isEmpty());
}

namespace
{
    /** The mouse on a control, as the display delivers it to the window: the wheel, a
        right-click, a click, a drag up by some pixels. */
    struct Mouse
    {
        // Borrowed from the window, so a Mouse may be used only while that window still has the
        // same peer.
        juce::ComponentPeer& peer;

        // Converts a point given in the control's own coordinates to those of the window's
        // component, through any scaling between them. The offset is scaled as well: at twice the
        // size, one unit of offset is two units in the window.
        juce::Point<float> at (juce::Component& c, juce::Point<int> offset = {}) const
        {
            return peer.getComponent().getLocalPoint (&c,
                                                      (c.getLocalBounds().getCentre() + offset).toFloat());
        }

        // The modifiers state which buttons are down at this moment. JUCE works out presses and
        // releases from the change between one event and the next, so an event with no button is a
        // move, or a release if a button was down before.
        void event (juce::Point<float> where, juce::ModifierKeys mods) const
        {
            // The pointer itself goes there too: JUCE asks the display where it is.
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (peer.localToGlobal (where));
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
        }

        void wheel (juce::Component& c, float notches) const
        {
            // The pointer is moved over the control first, so that the wheel turn that follows
            // finds it there.
            event (at (c), {});
            juce::MouseWheelDetails details{};
            // All notches go out in a single wheel event. For -3 notches the delta is -150/256,
            // about -0.59, and the control itself has to split that into steps.
            details.deltaY = notches * 50.0f / 256.0f; // X's wheel: 50/256 a notch, up positive
            peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at (c),
                                   juce::Time::currentTimeMillis(), details);
        }

        void press (juce::Component& c, juce::ModifierKeys button) const
        {
            // Three events at one spot make a click: arrive with no button, button down, button
            // up. Leaving out the last would keep the button held into the next case.
            event (at (c), {});
            event (at (c), button);
            event (at (c), {});
        }

        // Moves one pixel per event, as a hand would, and releases where the movement ended. Up is
        // negative y, so the offsets run from -1 to -up.
        void drag (juce::Component& c, int up) const
        {
            event (at (c), {});
            event (at (c), juce::ModifierKeys::leftButtonModifier);
            for (int y = 1; y <= up; ++y)
                event (at (c, {0, -y}), juce::ModifierKeys::leftButtonModifier);
            event (at (c, {0, -up}), {});
        }
    };
} // namespace

TEST_F (UiMainWindow, TheWheelMovesALeverOrKnobARightClickStepsItBackAndAKnobFollowsADrag)
{
    window->registerListener (&collector);
    ASSERT_NE (window->getPeer(), nullptr);
    // The pointer is put where JUCE has the window: once the window manager has told
    // JUCE where it placed the window (and its frame), that is where the window is.
    ASSERT_TRUE (UiTest::pumpUntil (
        [this] { return static_cast<bool> (window->getPeer()->getFrameSizeIfPresent()); }));
    // Made only after the wait above, since it turns window positions into screen positions and
    // these shift until the frame size is known.
    const Mouse mouse{*window->getPeer()};
    auto* velocity = lever (UiTest::find<GUIVelocitySelector> (*parameters));
    auto* gate = lever (UiTest::find<GUIInputGain> (*parameters));
    auto* receive = knob ("mMidiInKnob");
    auto* transmit = knob ("mMidiOutKnob");
    ASSERT_TRUE (velocity != nullptr && gate != nullptr && receive != nullptr && transmit != nullptr);

    const struct
    {
        const char* what;
        std::function<void()> setUp, act;
        // The messages expected, in order. The wheel stops at the ends: three notches down from 0
        // send only 1 and 2. A right-click wraps instead: from 0 a three-way lever goes to 2, and
        // a channel knob goes to 16, which stands for All. Channel values count from zero, so
        // channel 3 is value 2.
        juce::StringArray sent;
    } cases[] = {
        // The levers' slots: velocity exponential at the bottom, linear at the top.
        {"the wheel up moves a lever up",
         [&] { window->setVelocityCurbNum (1); },
         [&] { mouse.wheel (*velocity, 1); },
         {"VELO 0"}},
        {"the wheel down, a notch a step, to the bottom and no further",
         [&] { window->setVelocityCurbNum (0); },
         [&] { mouse.wheel (*velocity, -3); },
         {"VELO 1", "VELO 2"}},
        {"a right-click steps a lever back, round from the first",
         [&] { window->setAudioGateThreshold (0); },
         [&] { mouse.press (*gate, juce::ModifierKeys::rightButtonModifier); },
         {"INGN 2"}},
        {"a click still steps it on",
         [&] { window->setAudioGateThreshold (0); },
         [&] { mouse.press (*gate, juce::ModifierKeys::leftButtonModifier); },
         {"INGN 1"}},
        {"from channel 3 to 2 in one right-click",
         [&] { window->setChannelIn (2); },
         [&] { mouse.press (*receive, juce::ModifierKeys::rightButtonModifier); },
         {"MIN  1"}},
        {"a right-click from channel 1 goes round to All",
         [&] { window->setChannelIn (0); },
         [&] { mouse.press (*receive, juce::ModifierKeys::rightButtonModifier); },
         {"MIN  16"}},
        {"the wheel turns a knob",
         [&] { window->setChannelOut (4); },
         [&] { mouse.wheel (*transmit, 2); },
         {"MOUT 5", "MOUT 6"}},
        {"a small shake is still a click",
         [&] { window->setChannelOut (0); },
         [&] { mouse.drag (*transmit, 2); },
         {"MOUT 1"}},
        {"a knob follows a drag up, without a click at the end",
         [&] { window->setChannelOut (0); },
         [&] { mouse.drag (*transmit, 3 * PanelButton::dragPixelsPerStep); },
         {"MOUT 1", "MOUT 2", "MOUT 3"}},
    };

    // The cases share one window, so each first sets its own starting value. The collector is
    // emptied after that and before the action, which leaves only what the action sent. Comparing
    // the joined texts checks number and order together and prints the whole sequence on a
    // failure.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.setUp();
        collector.drain();
        c.act();
        EXPECT_TRUE (collector.waitFor (c.sent.size()));
        EXPECT_EQ (collector.drain().joinIntoString (", "), c.sent.joinIntoString (", "));
    }

    // A right-click on a push button presses nothing.
    tabs->setCurrentTabIndex (1);
    // The mouse works through the window's peer, so the firmware tab has to be the one shown for
    // the pointer to reach its button.
    auto* update = UiTest::onlyButton (*UiTest::find<GUIUpdater> (*firmware));
    ASSERT_NE (update, nullptr);
    mouse.press (*update, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST_F (UiMainWindow, WithoutTheInstrumentsValuesThePanelIsDimmedAndItsControlsShowNoValue)
{
    window->registerListener (&collector);
    window->setVelocityCurbNum (1);
    window->setChannelIn (4);
    auto* velocity = lever (UiTest::find<GUIVelocitySelector> (*parameters));
    auto* receive = knob ("mMidiInKnob");
    ASSERT_TRUE (velocity != nullptr && receive != nullptr);

    const auto looks = [] (juce::Component* c) { return c->createComponentSnapshot (c->getLocalBounds()); };
    // Asks the accessibility handler for the value text, which is what a screen reader would
    // announce.
    const auto valueOf = [] (juce::Component* c)
    { return c->getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(); };
    // The panel's own pixel, between the controls, below the header.
    const auto panelPixel = [&] { return looks (parameters).getPixelAt (40, 200); };
    // These pictures are taken while the panel still holds values. The later checks compare
    // against them, so they must come before setHoldsInstrumentValues is called.
    const auto lit = panelPixel();
    const auto leverLit = looks (velocity);
    const auto receiveLit = looks (receive);
    // The two knobs must look different now, with receive on channel 5 and transmit on channel 1.
    // Otherwise finding them alike further down would prove nothing.
    ASSERT_FALSE (UiTest::samePixels (receiveLit, looks (knob ("mMidiOutKnob"))));

    window->setHoldsInstrumentValues (false);
    EXPECT_FALSE (parameters->holdsInstrumentValues());
    // Dimmed means losing more than 30 percent of the brightness: a pixel at 0.5 has to fall below
    // 0.35.
    EXPECT_LT (panelPixel().getBrightness(), lit.getBrightness() * 0.7f);
    // The lever's slot is empty: the lever draws nothing of its own.
    const auto empty = looks (velocity);
    // One pixel with any alpha at all is enough to show that the lever still paints something.
    bool anything = false;
    for (int y = 0; y < empty.getHeight(); ++y)
        for (int x = 0; x < empty.getWidth(); ++x)
            anything = anything || empty.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_FALSE (anything);
    // The knob without its pointer, dimmed; a screen reader hears no value.
    EXPECT_TRUE (
        UiTest::samePixels (looks (receive), looks (knob ("mMidiOutKnob")))); // channel 5 and 1 alike
    EXPECT_FALSE (UiTest::samePixels (looks (receive), receiveLit));
    EXPECT_EQ (valueOf (velocity), "No value");
    EXPECT_EQ (valueOf (receive), "No value");

    // Values set meanwhile are kept, and shown once the panel holds them.
    window->setVelocityCurbNum (2);
    window->setChannelIn (16);
    window->setHoldsInstrumentValues (true);
    EXPECT_EQ (panelPixel(), lit);
    EXPECT_EQ (valueOf (velocity), "Exponential");
    EXPECT_EQ (valueOf (receive), "All");
    EXPECT_FALSE (UiTest::samePixels (looks (velocity), leverLit)); // now at the bottom
    // Back at the value of the first picture, the lever must match it pixel for pixel, so no trace
    // of the dimming is left.
    window->setVelocityCurbNum (1);
    EXPECT_TRUE (UiTest::samePixels (looks (velocity), leverLit));
    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST_F (UiMainWindow, LargerThePanelIsScaledAtItsAspectRatioWorksAsBeforeAndIsDrawnFromItsLargePictures)
{
    window->registerListener (&collector);
    window->setVelocityCurbNum (0);
    auto* velocity = lever (UiTest::find<GUIVelocitySelector> (*parameters));
    ASSERT_NE (velocity, nullptr);
    ASSERT_TRUE (UiTest::pumpUntil (
        [this] { return static_cast<bool> (window->getPeer()->getFrameSizeIfPresent()); }));
    auto* content = window->getContentComponent();
    // Where the lever is at the panel's own size (the tab's content sits a pixel in).
    const auto atOwnSize = content->getLocalArea (velocity, velocity->getLocalBounds());

    // The scale is the smaller of width / 793 and height / 433. For 1600 x 600 these are about
    // 2.02 and 1.39, so the height decides: the panel becomes about 1099 wide, and half of the
    // remaining 501 puts its corner at 251.
    const struct
    {
        int width, height;
        float scale;
        juce::Point<int> panelAt; // where the panel's corner lies in the content
    } sizes[] = {
        {1586, 866, 2.0f, {0, 0}},
        {1190, 650, 1190.0f / 793.0f, {0, 0}},
        {1600,
         600,
         600.0f / 433.0f,
         {(int)std::round ((1600.0f - 793.0f * 600.0f / 433.0f) / 2.0f), 0}}, // wider: centred
    };

    for (auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        // The display may apply the new size later, so the test waits until the content has it
        // before measuring anything.
        window->setSize (size.width, size.height);
        ASSERT_TRUE (UiTest::pumpUntil (
            [&] { return content->getWidth() == size.width && content->getHeight() == size.height; }));
        EXPECT_EQ (editor->getWidth(), 793); // the panel keeps its own coordinates
        // Inside this loop the name hides the fixture's method of the same name; the rectangle is
        // where the lever lies in the content after scaling.
        const auto lever = content->getLocalArea (velocity, velocity->getLocalBounds());
        // Expected is the panel's corner plus the lever's own position times the scale. The
        // tolerance allows for rounding to whole pixels.
        EXPECT_NEAR ((float)lever.getX(), (float)size.panelAt.x + (float)atOwnSize.getX() * size.scale, 1.5f);
        EXPECT_NEAR ((float)lever.getY(), (float)size.panelAt.y + (float)atOwnSize.getY() * size.scale, 1.5f);
        EXPECT_NEAR ((float)lever.getWidth(), (float)atOwnSize.getWidth() * size.scale, 2.0f);

        // A click where the lever is drawn works it.
        collector.drain();
        const Mouse mouse{*window->getPeer()};
        mouse.press (*velocity, juce::ModifierKeys::leftButtonModifier);
        EXPECT_TRUE (collector.waitFor (1));
        EXPECT_EQ (collector.drain().joinIntoString (","), "VELO 1");
        // Puts the lever back to 0, so that the click at the next size again gives VELO 1.
        window->setVelocityCurbNum (0);
    }

    // At twice the size the lever is drawn from its 2x picture, pixel for pixel.
    window->setSize (1586, 866);
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return content->getWidth() == 1586; }));
    // Taken from the content and not from the lever itself, because a snapshot of the lever alone
    // would leave out the scaling of the panel. The lever stands at value 0, its top position,
    // which is the one the picture shows.
    const auto shot =
        content->createComponentSnapshot (content->getLocalArea (velocity, velocity->getLocalBounds()));
    const auto twin = UiTest::embeddedPicture ("toggleSwith3_high@2x.png");
    ASSERT_TRUE (twin.isValid());
    EXPECT_EQ (shot.getWidth(), twin.getWidth());
    int close = 0, opaque = 0;
    for (int y = 0; y < twin.getHeight(); ++y)
        for (int x = 0; x < twin.getWidth(); ++x)
            if (twin.getPixelAt (x, y).getAlpha() == 255)
            {
                // Only fully opaque pixels count, as the others blend with the panel behind. A
                // pixel is close when its red and green differences add up to less than 12, and
                // more than nine in ten must be: with 1000 opaque pixels, at least 901. The
                // minimum of 100 keeps an almost empty picture from passing.
                ++opaque;
                const auto a = twin.getPixelAt (x, y), b = shot.getPixelAt (x, y);
                close +=
                    std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) < 12 ? 1 : 0;
            }
    EXPECT_GT (opaque, 100);
    EXPECT_GT (close, opaque * 9 / 10);
    EXPECT_TRUE (collector.drain().isEmpty());
}

// Runs the application's window twice against an empty state folder. The first window is destroyed
// before the second is made, so the size can only have come through what was stored.
TEST (UiMainWindowSize, TheApplicationsWindowKeepsItsSizeForTheNextRun)
{
    const juce::TemporaryFile state;
    // Declared before the windows, so the variables still point to the temporary folder when each
    // window's destructor runs. One variable serves Linux and the other Windows, and both lead to
    // the same place.
    ScopedEnvironment environment;
    environment.set ("XDG_STATE_HOME", state.getFile().getFullPathName().toRawUTF8());
    environment.set ("LOCALAPPDATA", state.getFile().getFullPathName().toRawUTF8());

    {
        MainAppWindow window;
        window.keepSizeBetweenRuns();
        EXPECT_EQ (window.getWidth(), 793); // nothing remembered: the panel's own size
        window.setSize (1190, 650);
        ASSERT_TRUE (UiTest::pumpUntil ([&] { return window.getContentComponent()->getWidth() == 1190; }));
    }
    {
        MainAppWindow window;
        window.keepSizeBetweenRuns();
        EXPECT_EQ (window.getWidth(), 1190);
        EXPECT_EQ (window.getHeight(), 650);
    }
    // A window not made by the application (a test, the panel viewer) keeps its own.
    MainAppWindow plain;
    // A size of 1190 is stored by now, yet this window does not call keepSizeBetweenRuns and so
    // opens at the panel's width.
    EXPECT_EQ (plain.getWidth(), 793);
    state.getFile().deleteRecursively();
}

TEST (UiBoxes, NoBoxIsWiderThanTheMainWindowTheTextWraps)
{
    // The program's look, as the application makes it the default.
    PanelLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    // Destroyed before the look, being declared after it, and also when an assertion leaves the
    // test early. JUCE keeps only a pointer to the default look, which would otherwise outlive the
    // object.
    struct PutBack
    {
        ~PutBack() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } putBack;
    // More than 300 characters without one space, so wrapping at spaces alone cannot fit it: the
    // path itself has to be broken.
    const juce::String longPath =
        "/home/someone/" + juce::String::repeatedString ("a-folder-with-a-long-name/", 12) + "file.txt";
    const struct
    {
        const char* what;
        juce::String message;
        int buttons;
        bool leftToJuce = false; // JUCE's own layout keeps it narrower than the window
    } cases[] = {
        {"the retry box of a held port",
         "The software was not able to find a Zelphoran connected to the computer.\nPlease make sure:\n"
         "1. The USB connection is correctly set between Zelphoran and your computer.\n2. Zelphoran is "
         "switched on.\n"
         "3. Zelphoran has been correctly rebooted after a firmware update.\n\nThe MIDI port \"Zelphoran "
         "MIDI 1\" is in use "
         "by another program: close that program, or choose another MIDI port in it, to free the port.\n\n"
         "Do you want to retry ?",
         2},
        {"a path longer than a line", "Unable to write " + longPath + ": No space left on device.", 1},
        {"a short one", "Zelphoran has been disconnected !", 1},
        {"one that JUCE keeps narrower than the window",
         "The Zelphoran waits in its firmware loader: its last update did not end. Would you like to "
         "finish the update now?",
         2, true},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The look hands over a plain pointer that the caller has to delete, hence the unique_ptr.
        // The box is never shown; its size and text are already settled on creation.
        std::unique_ptr<juce::AlertWindow> box (
            look.createAlertWindow ("No instrument found", c.message, "OK", "Cancel", {},
                                    juce::MessageBoxIconType::WarningIcon, c.buttons, nullptr));
        ASSERT_NE (box, nullptr);
        EXPECT_LE (box->getWidth(), PanelLookAndFeel::maxBoxWidth);
        EXPECT_GE (box->getWidth(), 350);

        // Every word is there, in its order, only the line breaks between them new.
        // What the box shows, as a screen reader reads it: its title, then its text.
        const auto shown =
            box->getDescription().fromFirstOccurrenceOf ("No instrument found. ", false, false);
        // Spaces and line breaks are dropped on both sides, so a break set in the middle of the
        // long path is accepted while a lost or swapped character is not. If the title were
        // missing, the text would come out empty and fail here.
        EXPECT_EQ (shown.removeCharacters (" \n"), c.message.removeCharacters (" \n"));

        // A message that fits as JUCE balances its lines is left to it: breaks of ours
        // would be broken again by its narrower layout, a short line after each.
        if (c.leftToJuce)
        {
            EXPECT_EQ (shown, c.message);
            continue;
        }
        // Measured in the font the look gives for the box's message. Each line must stay 120 short
        // of the widest box, since the text does not have its whole width.
        for (auto& line : juce::StringArray::fromLines (shown))
            EXPECT_LE (look.getAlertWindowMessageFont().getStringWidthFloat (line),
                       (float)PanelLookAndFeel::maxBoxWidth - 120.0f)
                << line;
    }

    // The short one keeps its single line.
    EXPECT_EQ (PanelLookAndFeel::wrapToWidth ("Zelphoran has been disconnected !",
                                              look.getAlertWindowMessageFont(), 600.0f),
               "Zelphoran has been disconnected !");
}

TEST (UiBoxes, TheAddressBoxHoldsTheAddressToSelectAndCopy)
{
    PanelLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    struct PutBack
    {
        ~PutBack() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } putBack;
    // A known text goes in first, so an address left on the clipboard from earlier cannot make the
    // last check pass.
    juce::SystemClipboard::copyTextToClipboard ("before");

    // A person at the box: reads the line, then presses Copy.
    struct Person final : juce::Timer
    {
        juce::String shown;
        bool readOnly = false;
        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (
                juce::ModalComponentManager::getInstance()->getModalComponent (0));
            // Not open yet: the timer keeps running and looks again 20 ms later.
            if (box == nullptr)
                return;
            // Stopped before the button is pressed, so the box is handled once.
            stopTimer();
            if (auto* editor = box->getTextEditor (NativeDesktopServices::copyableTextName))
            {
                shown = editor->getText();
                readOnly = editor->isReadOnly();
            }
            box->triggerButtonClick ("Copy");
        }
    } person;
    // Has to start before the box is shown, because nothing after that call runs until the box has
    // closed.
    person.startTimer (20);

    NativeDesktopServices native;
    native.showCopyableText (MessageIcon::info, "Check update", "No web browser could be opened.",
                             ZELPHORAN_PRODUCT_URL);

    EXPECT_EQ (person.shown, ZELPHORAN_PRODUCT_URL);
    EXPECT_TRUE (person.readOnly);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), ZELPHORAN_PRODUCT_URL);
}

TEST_F (UiMainWindow, ConnectedStateLightsTheLampAndSetsTheLabelSilently)
{
    window->registerListener (&collector);
    const auto unlit = lampCentre();

    window->setConnectedState (true);
    EXPECT_TRUE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "Connected");
    const auto lit = lampCentre();
    // Green must be strong in itself and also at least 61 above the unlit lamp, so a merely bright
    // unlit picture would not count as lit.
    EXPECT_GT (lit.getGreen(), 150);
    EXPECT_GT (lit.getGreen(), unlit.getGreen() + 60);

    window->setConnectedState (false);
    EXPECT_FALSE (lamp->getToggleState());
    EXPECT_EQ (label->getText(), "NOT Connected");
    EXPECT_EQ (lampCentre(), unlit);

    EXPECT_TRUE (collector.drain().isEmpty());
}

// Calls each setter while its control is on the hidden configuration tab, then compares the
// control's picture with the one expected for the new value.
TEST_F (UiMainWindow, EverySetterReachesItsControlWhileTheOtherTabIsShown)
{
    window->registerListener (&collector);

    tabs->setCurrentTabIndex (1);
    // The letter names the lever's position and not its value: value 2 is L for the gate but H for
    // the keyboard mode. Knob frames do not equal the channel value either: 16 (All) is frame 1,
    // and 15 (channel 16) is frame 17.
    const struct
    {
        const char* name;
        std::function<void()> set;
        std::function<juce::ImageButton*()> control;
        juce::Image expected;
    } cases[] = {
        {"gate", [&] { window->setAudioGateThreshold (2); },
         [&] { return lever (UiTest::find<GUIInputGain> (*parameters)); }, UiTest::leverPicture ('L')},
        {"mode", [&] { window->setKeyboardMode (2); }, [&] { return modeLever(); },
         UiTest::leverPicture ('H')},
        {"legato", [&] { window->setLegatoState (1); }, [&] { return legatoLever(); },
         UiTest::leverPicture ('H')},
        {"lfo", [&] { window->setLFORetrig (true); },
         [&] { return lever (UiTest::find<GUILFO> (*parameters)); }, UiTest::leverPicture ('H')},
        {"velocity", [&] { window->setVelocityCurbNum (1); },
         [&] { return lever (UiTest::find<GUIVelocitySelector> (*parameters)); }, UiTest::leverPicture ('C')},
        {"aftertouch", [&] { window->setAftertouchCurbNum (2); },
         [&] { return lever (UiTest::find<GUIAftertouchSelector> (*parameters)); },
         UiTest::leverPicture ('L')},
        {"arp", [&] { window->setArpHold (true); },
         [&] { return lever (UiTest::find<GUIArpHold> (*parameters)); }, UiTest::leverPicture ('H')},
        {"receive", [&] { window->setChannelIn (16); }, [&] { return knob ("mMidiInKnob"); },
         GUIMIDIChooser::getKnobFrame (1)},
        {"transmit", [&] { window->setChannelOut (15); }, [&] { return knob ("mMidiOutKnob"); },
         GUIMIDIChooser::getKnobFrame (17)},
    };

    for (const auto& c : cases)
    {
        // The new value must differ from what the control shows already, or a setter that did
        // nothing would pass. A case added here needs a value other than the starting one.
        EXPECT_FALSE (UiTest::samePixels (c.control()->getNormalImage(), c.expected)) << c.name << " already showed it";
        c.set();
        EXPECT_TRUE (UiTest::samePixels (c.control()->getNormalImage(), c.expected)) << c.name;
    }

    tabs->setCurrentTabIndex (0);
    // The same check the other way round: the version is set while the firmware tab is the hidden
    // one.
    window->SetFirmwareVersion (1, 0, 2, 1);
    EXPECT_EQ (UiTest::find<juce::Label> (*firmware, { 260, 238, 60, 26 })->getText(), "1.0.2.1");

    EXPECT_TRUE (collector.drain().isEmpty());
}

TEST_F (UiMainWindow, SwitchingTabsSendsNothing)
{
    window->registerListener (&collector);

    // Covers both directions, there and back and there again. JUCE delivers triggerClick later
    // through the message loop, so the test waits for each change before the next click.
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

    // Each lever and knob starts at 0, so a single click has to send 1. FIRM and COMI carry no
    // value.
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
        // The click goes straight to the button, so the update button answers although its tab is
        // not the one shown.
        UiTest::click (*control());
        ASSERT_TRUE (collector.waitFor (1)) << message;
        EXPECT_EQ (collector.drain(), juce::StringArray (message));
    }
}

TEST_F (UiMainWindow, EachTabShowsItsOwnPanelAndLeavesAFaithfulScreenshot)
{
    const juce::File folder (ZELPHORAN_TEST_OUTPUT_DIR);
    ASSERT_TRUE (folder.createDirectory());

    // These values move several controls away from their starting positions, so the saved pictures
    // show more than the defaults.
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
        // The fixed scale of 1 gives a picture of the panel's own size, whatever the scale of the
        // display.
        shots[index] = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (names[index]);
        // An existing file has to go first: JUCE's FileOutputStream opens it at its end, and the
        // new picture would be appended to the old one.
        file.deleteFile();
        {
            // The stream lives in its own block so that it is flushed and closed before the file
            // is read back below.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shots[index], out));
        }
        // What is left for people to look at is what the window drew, pixel for pixel.
        EXPECT_TRUE (UiTest::samePixels (juce::ImageFileFormat::loadFrom (file), shots[index])) << file.getFullPathName();
    }

    // Below the tab bar each tab draws its own panel; the lamp and its label above stay.
    const juce::Rectangle<int> content (0, 40, 793, 300), lampArea (640, 0, 153, 28);
    // The first area, rows 40 to 339, belongs to the tab and must change with it. The second is
    // the top right corner, which lies outside the pages and must be the same in both pictures.
    EXPECT_FALSE (UiTest::samePixels (shots[0].getClippedImage (content), shots[1].getClippedImage (content)));
    EXPECT_TRUE (UiTest::samePixels (shots[0].getClippedImage (lampArea), shots[1].getClippedImage (lampArea)));
}
} // namespace
