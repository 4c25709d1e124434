// SPDX-License-Identifier: GPL-3.0-or-later
// The main window worked from the keyboard and read through JUCE's accessibility
// handlers: the Tab order, the keys of every control, the focus ring, and each
// control's title, role, value and press action. Keys go in through the window's peer,
// as the display's key events do.

#include "PrivateDisplay.h"
#include "UiTestSupport.h"

#include "ui/GUIEditorWindow.h"
#include "ui/MainAppWindow.h"
#include "ui/TabbedComponentWarp.h"

#include <gtest/gtest.h>

namespace
{
using juce::AccessibilityRole;
using juce::KeyPress;

// Drives the main window with keys, mouse events and accessibility actions, and checks the focus,
// the reported values and the messages sent. Each test starts with the focus on the panel and the
// configuration tab shown. Input goes through the window's peer, then the message loop is run so
// that posted clicks are handled; a collector registered as the window's listener gathers the
// messages. Since sent() empties the collector, every check covers only what happened since the
// one before, and a message left unread would spoil the next.
const KeyPress tab (KeyPress::tabKey);
const KeyPress backTab (KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
const KeyPress space (KeyPress::spaceKey);
const KeyPress enter (KeyPress::returnKey);
const KeyPress up (KeyPress::upKey);
const KeyPress down (KeyPress::downKey);
const KeyPress left (KeyPress::leftKey);
const KeyPress right (KeyPress::rightKey);

// This list is more than the expected Tab order: SetUp waits until the panel reads exactly like
// this, and the tooltip test uses it to decide which tab a control is on.
const juce::StringArray configurationOrder{
    "Configuration",        "Firmware Update",   "MIDI Monitor",    "Connect",
    "Audio gate threshold", "LFO key retrigger", "Envelope legato", "Arpeggiator hold",
    "Transmit channel",     "Receive channel",   "Note priority",   "Velocity response",
    "Aftertouch response",  "Save settings...",  "Load settings..."};

// The first four entries are those of the configuration tab, since they stay reachable whichever
// tab is shown.
const juce::StringArray firmwareOrder { "Configuration", "Firmware Update", "MIDI Monitor", "Connect", "Check update",
                                        "Update firmware" };

class UiKeyboardAccess : public ::testing::Test
{
protected:
    UiKeyboardAccess()
        : privateDisplay (PrivateDisplay::use()), window (std::make_unique<MainAppWindow>()),
          editor (&window->getEditor()), tabs (UiTest::find<TabbedComponentWarp> (*editor))
    {
        // Registered before any test acts, so that an unexpected message is caught as well as an
        // expected one.
        window->registerListener (&collector);
    }

    void SetUp() override
    {
        ASSERT_NE (window->getPeer(), nullptr);
        // The display grants the focus in its own time, so the loop has to be pumped until the
        // peer reports it. Keys would otherwise have no focused component to go to.
        window->toFront (true);
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return window->getPeer()->isFocused(); })) << "the window never got the focus";

        // As when the window is activated: its focus goes to the panel.
        window->grabKeyboardFocus();
        ASSERT_EQ (focused(), editor) << "the panel does not hold the focus";

        // The window is laid out and shown as a person sees it: every control readable.
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return titles() == configurationOrder; }))
            << titles().joinIntoString (", ") << "; window " << window->getBounds().toString()
            << ", peer " << window->getPeer()->getBounds().toString();
    }

    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    /** A key as the display delivers it, then the loop run until the key's click (if
        any) has been handled. */
    void press (const KeyPress& key)
    {
        // The ASSERT ends only this helper. The test carries on, and its own checks then fail with
        // this message printed before them.
        ASSERT_TRUE (window->getPeer()->isFocused()) << "the window lost the focus";
        window->getPeer()->handleKeyPress (key);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** A mouse click at the middle of the component, through the window's peer. */
    void mouseClick (juce::Component& c)
    {
        auto* peer = window->getPeer();
        // The peer expects coordinates relative to its own component, so the centre of the control
        // is converted from the control's space.
        const auto at = peer->getComponent().getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat());
        const auto time = juce::Time::currentTimeMillis();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        // The button going down, then the same spot with no button held, which is the release. The
        // release is stamped 20 ms later, though both events are delivered at once.
        peer->handleMouseEvent (mouse, at, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (mouse, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    static juce::AccessibilityHandler* handler (juce::Component* c)
    {
        // Passes null through, so a missing component can be asked for its handler without a check
        // at each call.
        return c != nullptr ? c->getAccessibilityHandler() : nullptr;
    }

    static juce::String titleOf (juce::Component* c)
    {
        auto* h = handler (c);
        // A missing component or handler gives text instead of null, so the tests can compare and
        // print the result directly when nothing holds the focus.
        return h != nullptr ? h->getTitle() : "<none>";
    }

    static juce::String valueOf (juce::Component* c)
    {
        auto* h = handler (c);
        return h != nullptr && h->getValueInterface() != nullptr ? h->getValueInterface()->getCurrentValueAsString() : "<none>";
    }

    /** The panel's accessible children in order, as a screen reader walks them. */
    std::vector<juce::AccessibilityHandler*> readingOrder()
    {
        // Asked for anew at each call, because the set of children changes with the tab shown.
        return editor->getAccessibilityHandler()->getChildren();
    }

    juce::StringArray titles()
    {
        juce::StringArray result;
        for (auto* h : readingOrder())
            result.add (h->getTitle());
        return result;
    }

    /** The control with the accessible title, among the panel's accessible children. */
    juce::Component* control (const juce::String& title)
    {
        // The first match wins where a title occurs twice, as "Unknown" can on the firmware tab.
        // Only controls of the tab now shown can be found.
        for (auto* h : readingOrder())
            if (h->getTitle() == title)
                return &h->getComponent();

        return nullptr;
    }

    /** Moves the focus with Tab alone, from where it is, to the control with the title. */
    bool tabTo (const juce::String& title)
    {
        // Twenty steps are more than the 15 stops of the longer tab, so a full round always fits
        // and a control that cannot be reached ends in false, not in an endless loop.
        for (int i = 0; i < 20; ++i)
        {
            // Looked at before the key is pressed, so a control that already has the focus is left
            // there.
            if (titleOf (focused()) == title)
                return true;

            press (tab);
        }

        return false;
    }

    /** The one message sent since the last call, or "<none>", or all of them joined. */
    juce::String sent()
    {
        // Draining empties the collector. Several messages come back joined with "|", so an extra
        // one makes the comparison fail and shows up in the output.
        const auto messages = collector.drain();
        return messages.isEmpty() ? "<none>" : messages.joinIntoString ("|");
    }

    // Members are initialised in this order, whatever the constructor's list says: the display has
    // to be chosen before the window is made on it, and editor and tabs are looked up from the
    // window.
    bool privateDisplay;
    std::unique_ptr<MainAppWindow> window;
    GUIEditorWindow* editor;
    TabbedComponentWarp* tabs;
    UiActionCollector collector;
};

TEST_F (UiKeyboardAccess, TabAndShiftTabWalkEachTabInReadingOrder)
{
    const std::pair<int, juce::StringArray> cases[] = { { 0, configurationOrder }, { 1, firmwareOrder } };

    for (const auto& [tabIndex, order] : cases)
    {
        tabs->setCurrentTabIndex (tabIndex);
        // The focus goes back to the panel itself, so the first Tab lands on the first control
        // whatever the previous round ended on.
        editor->grabKeyboardFocus();

        juce::StringArray forwards, backwards;

        // One press more than there are controls: 16 for the 15 of the configuration tab, the last
        // showing that the order wraps to the first.
        for (int i = 0; i <= order.size(); ++i)
        {
            press (tab);
            forwards.add (titleOf (focused()));
        }

        // From the first control round to the last, then on back to the last again.
        for (int i = 0; i <= order.size(); ++i)
        {
            // The forward walk ended on the first control, so the first step back must already
            // reach the last.
            press (backTab);
            backwards.add (titleOf (focused()));
        }

        // For controls A, B, C the forward walk must read A, B, C, A.
        auto wrapped = order;
        wrapped.add (order[0]);
        EXPECT_EQ (forwards.joinIntoString (", "), wrapped.joinIntoString (", ")) << "tab " << tabIndex;

        // For the same three the way back must read C, B, A, C.
        juce::StringArray reversed;
        for (int i = order.size(); --i >= 0;)
            reversed.add (order[i]);
        reversed.add (order[order.size() - 1]);
        EXPECT_EQ (backwards.joinIntoString (", "), reversed.joinIntoString (", ")) << "tab " << tabIndex;

        // A screen reader goes the same way; on the firmware tab it also reads the
        // version displays (the instrument's, then the file's), which the keyboard passes.
        auto read = order;
        if (tabIndex == 1)
        {
            // Each insertion at index 4 pushes the earlier ones along, so the four are written
            // last to first and end up as "Firmware Version:", "Unknown", "Firmware file:",
            // "Unknown", ahead of "Check update".
            read.insert (4, "Unknown");
            read.insert (4, "Firmware file:");
            read.insert (4, "Unknown");
            read.insert (4, "Firmware Version:");
        }

        juce::StringArray readTitles;
        for (auto* h : readingOrder())
            readTitles.add (h->getTitle());

        EXPECT_EQ (readTitles.joinIntoString (", "), read.joinIntoString (", ")) << "tab " << tabIndex;
    }

    // Walking the focus and changing tabs must not send anything to the instrument.
    EXPECT_EQ (sent(), "<none>");
}

TEST_F (UiKeyboardAccess, ShiftTabFromThePanelGoesToTheLastControl)
{
    // SetUp left the focus on the panel and not on a control, so this is a step back from before
    // the first one.
    press (backTab);
    EXPECT_EQ (titleOf (focused()), "Load settings...");
}

/** A key pressed on a control, the message it must send (or none) and the value a
    screen reader then reports. */
struct Step
{
    KeyPress key;
    // The command is padded to four characters and followed by a space and the number, hence the
    // two spaces in "LFO  1" and the single one in "INGN 1".
    const char* message;
    const char* value;
};

struct SettingCase
{
    const char* title;
    std::function<void (MainAppWindow&)> setter;  // the instrument's value, pushed in first
    const char* valueAfterSetter;
    // The steps build on each other: each starts from the value the step before left, so inserting
    // or removing one changes what the later ones must send.
    std::vector<Step> steps;
};

// Up and Down follow the positions on the panel, not the numbers sent, and stop at the ends
// without a message. Note priority reads High (2), Last (0), Low (1) from the top, so Up from 0
// sends 2 and Down from 0 sends 1. On the receive channel "All" is 16 but lies below channel 1, so
// Down from 0 sends 16. Space and Return step on and wrap round: transmit channel 15 goes to 0,
// and receive channel 15 goes to 16, then to 0.
const SettingCase settingCases[] = {
    { "Audio gate threshold", [] (auto& w) { w.setAudioGateThreshold (1); }, "Medium",
      { { space, "INGN 2", "Low" }, { up, "INGN 1", "Medium" }, { up, "INGN 0", "High" }, { up, "<none>", "High" },
        { down, "INGN 1", "Medium" }, { enter, "INGN 2", "Low" }, { down, "<none>", "Low" } } },
    { "LFO key retrigger", [] (auto& w) { w.setLFORetrig (false); }, "Off",
      { { space, "LFO  1", "On" }, { up, "<none>", "On" }, { down, "LFO  0", "Off" }, { down, "<none>", "Off" },
        { up, "LFO  1", "On" }, { enter, "LFO  0", "Off" } } },
    { "Envelope legato", [] (auto& w) { w.setLegatoState (1); }, "On",
      { { down, "LKEY 0", "Off" }, { space, "LKEY 1", "On" }, { left, "LKEY 0", "Off" }, { right, "LKEY 1", "On" } } },
    { "Arpeggiator hold", [] (auto& w) { w.setArpHold (false); }, "Off",
      { { up, "ARP  1", "On" }, { space, "ARP  0", "Off" }, { enter, "ARP  1", "On" } } },
    { "Transmit channel", [] (auto& w) { w.setChannelOut (0); }, "Channel 1",
      { { space, "MOUT 1", "Channel 2" }, { right, "MOUT 2", "Channel 3" }, { left, "MOUT 1", "Channel 2" },
        { down, "MOUT 0", "Channel 1" }, { down, "<none>", "Channel 1" } } },
    { "Transmit channel", [] (auto& w) { w.setChannelOut (15); }, "Channel 16",
      { { up, "<none>", "Channel 16" }, { space, "MOUT 0", "Channel 1" } } },
    { "Receive channel", [] (auto& w) { w.setChannelIn (0); }, "Channel 1",
      { { down, "MIN  16", "All" }, { down, "<none>", "All" }, { up, "MIN  0", "Channel 1" }, { space, "MIN  1", "Channel 2" } } },
    { "Receive channel", [] (auto& w) { w.setChannelIn (15); }, "Channel 16",
      { { up, "<none>", "Channel 16" }, { space, "MIN  16", "All" }, { space, "MIN  0", "Channel 1" } } },
    { "Note priority", [] (auto& w) { w.setKeyboardMode (0); }, "Last",
      { { up, "MKEY 2", "High" }, { up, "<none>", "High" }, { down, "MKEY 0", "Last" }, { down, "MKEY 1", "Low" },
        { down, "<none>", "Low" }, { space, "MKEY 2", "High" } } },
    { "Velocity response", [] (auto& w) { w.setVelocityCurbNum (0); }, "Linear",
      { { space, "VELO 1", "Logarithmic" }, { down, "VELO 2", "Exponential" }, { up, "VELO 1", "Logarithmic" },
        { enter, "VELO 2", "Exponential" }, { space, "VELO 0", "Linear" } } },
    { "Aftertouch response", [] (auto& w) { w.setAftertouchCurbNum (2); }, "Exponential",
      { { down, "<none>", "Exponential" }, { up, "AFTE 1", "Logarithmic" }, { up, "AFTE 0", "Linear" }, { space, "AFTE 1", "Logarithmic" } } },
};

TEST_F (UiKeyboardAccess, EverySettingIsReachedAndChangedFromTheKeyboardAlone)
{
    for (const auto& c : settingCases)
    {
        c.setter (*window);
        // A value that came from the instrument must not be sent back to it. The call also leaves
        // the collector empty for the first step.
        EXPECT_EQ (sent(), "<none>") << c.title << ": the setter broadcast";

        // The focus is still on the previous setting, so Tab moves on from there, and round past
        // the end where needed.
        ASSERT_TRUE (tabTo (c.title)) << c.title << " is not reached with Tab";
        EXPECT_EQ (valueOf (focused()), c.valueAfterSetter) << c.title;

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];
            press (step.key);

            if (juce::String (step.message) != "<none>")
            {
                ASSERT_TRUE (collector.waitFor (1)) << c.title << ", step " << i;
            }

            EXPECT_EQ (sent(), step.message) << c.title << ", step " << i << " (" << step.key.getTextDescription() << ")";
            // Checked even when no message was due: at the end of its travel the control has to
            // keep its old value.
            EXPECT_EQ (valueOf (focused()), step.value) << c.title << ", step " << i;
            EXPECT_EQ (titleOf (focused()), c.title) << "a key moved the focus";
        }
    }
}

// The expected message is not written in the table but taken from a real click, so the keys are
// held to whatever the click does.
TEST_F (UiKeyboardAccess, SpaceAndReturnSendWhatAClickSends)
{
    struct Case
    {
        const char* title;
        // Puts the control back to one known value, as every press moves it on. Controls that hold
        // no value have an empty function here.
        std::function<void (MainAppWindow&)> reset;
    };

    const Case cases[] = {
        {"Audio gate threshold", [] (auto& w) { w.setAudioGateThreshold (2); }},
        {"LFO key retrigger", [] (auto& w) { w.setLFORetrig (true); }},
        {"Envelope legato", [] (auto& w) { w.setLegatoState (0); }},
        {"Arpeggiator hold", [] (auto& w) { w.setArpHold (true); }},
        {"Transmit channel", [] (auto& w) { w.setChannelOut (7); }},
        {"Receive channel", [] (auto& w) { w.setChannelIn (16); }},
        {"Note priority", [] (auto& w) { w.setKeyboardMode (1); }},
        {"Velocity response", [] (auto& w) { w.setVelocityCurbNum (2); }},
        {"Aftertouch response", [] (auto& w) { w.setAftertouchCurbNum (1); }},
        {"Connect", [] (auto& w) { w.setConnectedState (false); }},
        {"MIDI Monitor", [] (auto&) {}},
        {"Save settings...", [] (auto&) {}},
        {"Load settings...", [] (auto&) {}},
    };

    for (const auto& c : cases)
    {
        auto* button = dynamic_cast<juce::Button*> (control (c.title));
        ASSERT_NE (button, nullptr) << c.title;

        // Done before the click and again before each key, so all three start from the same value.
        // Without it Return would send the step after the one Space sent.
        c.reset (*window);
        UiTest::click (*button);
        ASSERT_TRUE (collector.waitFor (1)) << c.title;
        // Read before any key is pressed: this empties the collector and keeps the click's message
        // as the measure for both keys.
        const auto clicked = sent();
        const auto clickedValue = valueOf (button);

        for (const auto& key : { space, enter })
        {
            c.reset (*window);
            ASSERT_TRUE (tabTo (c.title)) << c.title;
            press (key);
            ASSERT_TRUE (collector.waitFor (1)) << c.title << " " << key.getTextDescription();
            EXPECT_EQ (sent(), clicked) << c.title << " " << key.getTextDescription();
            // The message alone could be right while the control shows something else, so the
            // value reported afterwards is compared too.
            EXPECT_EQ (valueOf (button), clickedValue) << c.title << " " << key.getTextDescription();
        }
    }

    // The update button, on the other tab.
    tabs->setCurrentTabIndex (1);
    // The focus may still be on a control of the tab now hidden, so the button is again looked for
    // by walking with Tab.
    ASSERT_TRUE (tabTo ("Update firmware"));
    press (space);
    ASSERT_TRUE (collector.waitFor (1));
    EXPECT_EQ (sent(), "FIRM ");
}

TEST_F (UiKeyboardAccess, TabsAreShownWithSpaceAndMovedWithLeftAndRight)
{
    // Reaching the tab button only focuses it; the page changes with the Space that follows.
    ASSERT_TRUE (tabTo ("Firmware Update"));
    press (space);
    EXPECT_EQ (tabs->getCurrentTabIndex(), 1);

    press (left);
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);
    // The focus has to move along with the page, or the next arrow key would act from the wrong
    // tab button.
    EXPECT_EQ (titleOf (focused()), "Configuration");

    // There is nothing to the left of the first tab, so the key must neither wrap to the last tab
    // nor move off the page.
    press (left);
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);

    press (right);
    EXPECT_EQ (tabs->getCurrentTabIndex(), 1);
    EXPECT_EQ (titleOf (focused()), "Firmware Update");

    // Return on the tab already shown changes nothing. The Tab after it goes on to "MIDI Monitor",
    // so the tab buttons do not trap the focus.
    press (enter);
    press (tab);
    EXPECT_EQ (titleOf (focused()), "MIDI Monitor");
    press (tab);
    EXPECT_EQ (titleOf (focused()), "Connect");
    EXPECT_EQ (tabs->getCurrentTabIndex(), 1);

    EXPECT_EQ (sent(), "<none>");
}

TEST_F (UiKeyboardAccess, EveryControlHasItsTitleRoleValueAndPressAction)
{
    struct Case
    {
        const char* title;
        AccessibilityRole role;
        // Brings the control to the state that both the value and the press result below are
        // derived from.
        std::function<void (MainAppWindow&)> setter;
        const char* value;       // "<none>" for a control without a value
        const char* pressSends;  // the click's message
    };

    // Pressing advances the value just set: transmit channel 4 reads "Channel 5" and sends 5,
    // while receive channel 16 reads "All" and wraps to 0. The two tab buttons expect no message,
    // as they only change the page.
    const Case cases[] = {
        { "Audio gate threshold", AccessibilityRole::slider, [] (auto& w) { w.setAudioGateThreshold (0); }, "High", "INGN 1" },
        { "LFO key retrigger", AccessibilityRole::toggleButton, [] (auto& w) { w.setLFORetrig (true); }, "On", "LFO  0" },
        { "Envelope legato", AccessibilityRole::toggleButton, [] (auto& w) { w.setLegatoState (0); }, "Off", "LKEY 1" },
        { "Arpeggiator hold", AccessibilityRole::toggleButton, [] (auto& w) { w.setArpHold (true); }, "On", "ARP  0" },
        { "Transmit channel", AccessibilityRole::slider, [] (auto& w) { w.setChannelOut (4); }, "Channel 5", "MOUT 5" },
        { "Receive channel", AccessibilityRole::slider, [] (auto& w) { w.setChannelIn (16); }, "All", "MIN  0" },
        { "Receive channel", AccessibilityRole::slider, [] (auto& w) { w.setChannelIn (4); }, "Channel 5", "MIN  5" },
        { "Note priority", AccessibilityRole::slider, [] (auto& w) { w.setKeyboardMode (1); }, "Low", "MKEY 2" },
        { "Velocity response", AccessibilityRole::slider, [] (auto& w) { w.setVelocityCurbNum (1); }, "Logarithmic", "VELO 2" },
        { "Aftertouch response", AccessibilityRole::slider, [] (auto& w) { w.setAftertouchCurbNum (2); }, "Exponential", "AFTE 0" },
        { "Connect", AccessibilityRole::button, [] (auto& w) { w.setConnectedState (true); }, "Connected", "COMI " },
        { "Connect", AccessibilityRole::button, [] (auto& w) { w.setConnectedState (false); }, "Not connected", "COMI " },
        { "MIDI Monitor", AccessibilityRole::button, [] (auto&) {}, "<none>", "MONI " },
        { "Configuration", AccessibilityRole::radioButton, [] (auto&) {}, "<none>", "<none>" },
        { "Firmware Update", AccessibilityRole::radioButton, [] (auto&) {}, "<none>", "<none>" },
    };

    for (const auto& c : cases)
    {
        // Pressing "Firmware Update" shows the other page, where the settings are not among the
        // panel's children, so each case returns to the first page.
        tabs->setCurrentTabIndex (0);
        c.setter (*window);
        EXPECT_EQ (sent(), "<none>") << c.title << ": the setter broadcast";

        auto* h = handler (control (c.title));
        ASSERT_NE (h, nullptr) << c.title << " not among " << titles().joinIntoString (", ");
        EXPECT_EQ (h->getRole(), c.role) << c.title;
        // Has to be read before the press below, which changes it.
        EXPECT_EQ (valueOf (&h->getComponent()), c.value) << c.title;
        EXPECT_TRUE (h->getCurrentState().isFocusable()) << c.title;

        // invoke returns false for a control that offers no such action, so this also proves that
        // the press action exists.
        ASSERT_TRUE (h->getActions().invoke (juce::AccessibilityActionType::press)) << c.title;
        if (juce::String (c.pressSends) != "<none>")
        {
            ASSERT_TRUE (collector.waitFor (1)) << c.title;
        }
        EXPECT_EQ (sent(), c.pressSends) << c.title;
    }

    // The two-way levers read as checked while On; the shown tab as checked.
    tabs->setCurrentTabIndex (0);
    // Checks that all four exist, because the lines below use their handlers without looking for
    // null.
    for (auto* title : { "LFO key retrigger", "Arpeggiator hold", "Configuration", "Firmware Update" })
        ASSERT_NE (control (title), nullptr) << title;

    // One lever On and one Off, so a state that always read as checked, or never, would fail.
    window->setLFORetrig (true);
    window->setArpHold (false);
    EXPECT_TRUE (handler (control ("LFO key retrigger"))->getCurrentState().isChecked());
    EXPECT_FALSE (handler (control ("Arpeggiator hold"))->getCurrentState().isChecked());
    EXPECT_TRUE (handler (control ("Configuration"))->getCurrentState().isChecked());
    EXPECT_FALSE (handler (control ("Firmware Update"))->getCurrentState().isChecked());

    // The firmware tab: the version display and the two buttons.
    window->SetFirmwareVersion (1, 0, 2, 1);
    tabs->setCurrentTabIndex (1);
    EXPECT_NE (control ("1.0.2.1"), nullptr);
    ASSERT_NE (control ("Update firmware"), nullptr);
    ASSERT_NE (control ("Check update"), nullptr);
    EXPECT_EQ (handler (control ("Update firmware"))->getRole(), AccessibilityRole::button);
    // Announced as a link and not as a button, and given a description, while "Update firmware"
    // beside it is a plain button.
    EXPECT_EQ (handler (control ("Check update"))->getRole(), AccessibilityRole::hyperlink);
    EXPECT_TRUE (handler (control ("Check update"))->getDescription().isNotEmpty());
    EXPECT_EQ (sent(), "<none>");
}

TEST_F (UiKeyboardAccess, AScreenReaderCanSetALeverOrKnobToAPosition)
{
    // Known starting values, without which the first message for each control could not be
    // predicted.
    window->setAudioGateThreshold (0);
    window->setChannelIn (0);
    window->setLFORetrig (false);

    const struct
    {
        const char* title;
        // The position is not the number sent. For the gate, 0.0 at the bottom is value 2 and 1.0
        // is value 1. For the receive channel 0.0 is "All", sent as 16, and a higher position is
        // the channel as people count it, so 16.0 is channel 16, sent as 15.
        double position;  // from the bottom of the slot, or the start of the scale
        const char* message;
        const char* value;
    } cases[] = {
        { "Audio gate threshold", 0.0, "INGN 2", "Low" },
        { "Audio gate threshold", 0.0, "<none>", "Low" },
        { "Audio gate threshold", 1.0, "INGN 1", "Medium" },
        { "Receive channel", 0.0, "MIN  16", "All" },
        { "Receive channel", 16.0, "MIN  15", "Channel 16" },
        { "Receive channel", 17.0, "<none>", "Channel 16" },
    };

    // The cases run on from one another. The second repeats the first and must send nothing, and
    // 17.0 lies past the end, so it leaves channel 16 as it is.
    for (const auto& c : cases)
    {
        auto* value = handler (control (c.title))->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_FALSE (value->isReadOnly());
        value->setValue (c.position);

        if (juce::String (c.message) != "<none>")
        {
            ASSERT_TRUE (collector.waitFor (1)) << c.title << " " << c.position;
        }

        EXPECT_EQ (sent(), c.message) << c.title << " " << c.position;
        EXPECT_EQ (value->getCurrentValueAsString(), c.value) << c.title << " " << c.position;
    }

    // An On/Off lever is toggled, not set.
    auto* lfo = handler (control ("LFO key retrigger"));
    // Read-only here means that setValue is not on offer; the toggle action below is how a screen
    // reader changes this lever.
    EXPECT_TRUE (lfo->getValueInterface()->isReadOnly());
    ASSERT_TRUE (lfo->getActions().invoke (juce::AccessibilityActionType::toggle));
    ASSERT_TRUE (collector.waitFor (1));
    EXPECT_EQ (sent(), "LFO  1");
}

TEST_F (UiKeyboardAccess, EveryControlHasATooltipThatNamesItsSettingOrShortcutAndItsHelpSaysTheSame)
{
    const struct
    {
        const char* title;
        // Only a part of the tip, enough to tie it to its setting name or shortcut without fixing
        // the whole wording.
        const char* names; // in the tooltip
    } cases[] = {
        {"Connect", "The lamp is the CONNECT button"},
        {"MIDI Monitor", "(Ctrl+M)"},
        {"Audio gate threshold", "Audio gate threshold (audio-gate): "},
        {"LFO key retrigger", "(lfo-retrigger)"},
        {"Envelope legato", "(legato)"},
        {"Arpeggiator hold", "(arp-hold)"},
        {"Transmit channel", "Transmit channel (midi-out): "},
        {"Receive channel", "(midi-in)"},
        {"Note priority", "(note-priority)"},
        {"Velocity response", "(velocity-curve)"},
        {"Aftertouch response", "(aftertouch-curve)"},
        {"Save settings...", "(Ctrl+S)"},
        {"Load settings...", "(Ctrl+O)"},
        {"Update firmware", "firmware"},
        {"Check update", "web browser"},
    };

    for (const auto& c : cases)
    {
        // Titles not in the configuration list belong to the firmware page. The page has to be
        // shown first, or control() would not find them.
        tabs->setCurrentTabIndex (configurationOrder.contains (c.title) ? 0 : 1);
        auto* component = control (c.title);
        ASSERT_NE (component, nullptr) << c.title;
        auto* client = dynamic_cast<juce::TooltipClient*> (component);
        ASSERT_NE (client, nullptr) << c.title;
        const auto tip = client->getTooltip();
        EXPECT_TRUE (tip.contains (c.names)) << c.title << ": " << tip;
        // A screen reader's user gets the same words as the mouse's.
        EXPECT_EQ (handler (component)->getHelp(), tip) << c.title;
    }

    // The lamp's label tells the same as the lamp.
    tabs->setCurrentTabIndex (0);
    // The label is picked out by its rectangle in the panel, so moving it in the layout means
    // changing these numbers too.
    auto* label = UiTest::find<juce::Label> (*editor, {640, 2, 120, 24});
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getTooltip(), dynamic_cast<juce::TooltipClient*> (control ("Connect"))->getTooltip());

    // The one tooltip window shows the tip of what the mouse rests on.
    const auto tips = []() -> juce::TooltipWindow*
    {
        // Goes through the desktop's top-level components at every call, because the tooltip
        // window may not exist yet or may already be gone again.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* t = dynamic_cast<juce::TooltipWindow*> (juce::Desktop::getInstance().getComponent (i)))
                return t;
        return nullptr;
    };
    auto* monitor = control ("MIDI Monitor");
    ASSERT_NE (monitor, nullptr);
    // In the window's own coordinates, which need no word from the window manager.
    const auto over = window->getPeer()->getComponent().getLocalPoint (
        monitor, monitor->getLocalBounds().getCentre().toFloat());
    // The mouse comes to rest there, as the display tells the window. (The pointer itself
    // stays: where JUCE would put it depends on whether it has heard yet where the window
    // manager put the window.)
    const auto rest = [&]
    {
        // No button is held, so this is a plain move to the middle of the button.
        window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, over,
                                             juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation,
                                             juce::Time::currentTimeMillis());
    };
    rest();
    ASSERT_TRUE (UiTest::pumpUntil (
        [&]
        {
            // The move is repeated on every round of the wait: the tip appears only after a delay,
            // and the mouse has to be seen over the button during it.
            rest();
            return tips() != nullptr && tips()->isVisible();
        }))
        << "no tooltip over the MIDI Monitor button; foreground " << (int)juce::Process::isForegroundProcess()
        << ", under the mouse "
        << (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() != nullptr
                ? juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse()->getName()
                : juce::String ("nothing"))
        << " at " << juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toString()
        << ", the button at " << monitor->getScreenBounds().toString();
    EXPECT_EQ (tips()->getTipFor (*monitor), "Shows every MIDI message to and from the instrument (Ctrl+M)");

    // The mouse gone to another program's window: no tooltip window is left to look
    // where it is, eight times a second, while the editor waits.
    EXPECT_EQ (window->getTooltipWindow(), tips());
    // A point up and to the left of the window's corner, which counts as the mouse having left it.
    window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {-40.0f, -40.0f},
                                         juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation,
                                         juce::Time::currentTimeMillis());
    // The window lets go of its tooltip window in its own time, hence the wait and not a direct
    // check.
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return window->getTooltipWindow() == nullptr; }));
}

TEST_F (UiKeyboardAccess, TheTextButtonsShowTheFocusRingWhenTheKeyboardReachesThem)
{
    // Accepts a band of orange and red tones: red above 170, green from 61 to 149, blue below 110.
    // A pixel of (220, 100, 40) passes, a white or a grey one does not.
    const auto isRingColour = [] (juce::Colour pixel) {
        return pixel.getRed() > 170 && pixel.getGreen() > 60 && pixel.getGreen() < 150 &&
               pixel.getBlue() < 110;
    };
    // Takes two points one pixel inside the edge, the middle of the left side and the middle of
    // the top. Both must have the colour, so a single stray pixel does not count as a ring.
    const auto ringAt = [&isRingColour] (juce::Component* c)
    {
        const auto shot = c->createComponentSnapshot (c->getLocalBounds());
        return isRingColour (shot.getPixelAt (1, shot.getHeight() / 2)) &&
               isRingColour (shot.getPixelAt (shot.getWidth() / 2, 1));
    };

    const char* const titles[] = {"MIDI Monitor", "Save settings...", "Load settings..."};
    // All three are checked before any Tab is pressed, which shows that the colour test does not
    // match the buttons' ordinary edges.
    for (auto* title : titles)
    {
        ASSERT_NE (control (title), nullptr) << title;
        EXPECT_FALSE (ringAt (control (title))) << title << " shows a ring before the keyboard reached it";
    }

    for (auto* title : titles)
    {
        auto* button = control (title);
        ASSERT_TRUE (tabTo (title)) << title;
        EXPECT_TRUE (ringAt (button)) << title << " reached with Tab shows no ring";
        // Steps back to the control before it, which takes the focus away from this button. The
        // next round then finds its own button by Tab from there.
        press (backTab);
        EXPECT_FALSE (ringAt (button))
            << title << " keeps its ring after the focus left for " << titleOf (focused());
    }
    EXPECT_EQ (sent(), "<none>");
}

TEST_F (UiKeyboardAccess, TheFocusRingShowsForTheKeyboardOnly)
{
    // The two are neighbours in the Tab order, gate first. The test relies on that: one Tab leads
    // from the gate to the LFO lever and one Shift+Tab leads back.
    auto* gate = control ("Audio gate threshold");
    auto* lfo = control ("LFO key retrigger");
    ASSERT_NE (gate, nullptr);
    ASSERT_NE (lfo, nullptr);

    const auto looks = [] (juce::Component* c) { return c->createComponentSnapshot (c->getLocalBounds()); };
    const auto isRingColour = [] (juce::Colour pixel)
    { return pixel.getRed() > 170 && pixel.getGreen() > 60 && pixel.getGreen() < 150 && pixel.getBlue() < 110; };

    const auto ringAt = [&looks, &isRingColour] (juce::Component* c)
    {
        const auto shot = looks (c);
        // Looks two pixels in from the left, at half height, where the ring crosses the lever's
        // slot plate.
        return isRingColour (shot.getPixelAt (2, shot.getHeight() / 2));
    };

    // Taken before the LFO lever has ever had the focus, as the picture that the later ones are
    // compared with.
    const auto lfoUnfocused = looks (lfo);

    // Clicked with the mouse (which moves the lever): focused, but drawn as printed.
    mouseClick (*gate);
    EXPECT_EQ (focused(), gate);
    // Kept with the lever in its new position, since the click moved it; a picture from before the
    // click would differ for that reason alone.
    const auto gateClicked = looks (gate);
    EXPECT_FALSE (ringAt (gate));
    // The click's own message is of no interest here and is thrown away.
    collector.drain();

    // Reached with Tab: the ring, on the left edge of the slot plate too.
    press (tab);
    ASSERT_EQ (focused(), lfo);
    EXPECT_FALSE (UiTest::samePixels (looks (lfo), lfoUnfocused));
    EXPECT_TRUE (ringAt (lfo));
    // The gate has lost the focus by now. If it looks the same as just after the click, it had no
    // ring then either.
    EXPECT_TRUE (UiTest::samePixels (looks (gate), gateClicked)) << "the clicked lever had a ring";

    // Gone when the focus leaves.
    press (backTab);
    // The same lever that had no ring when clicked shows it now, so what counts is how the focus
    // arrived and not which control has it.
    EXPECT_TRUE (ringAt (gate));
    // Focus alone never moved this lever, so it must match its first picture pixel for pixel.
    EXPECT_TRUE (UiTest::samePixels (looks (lfo), lfoUnfocused));

    // A lever focused by a click shows the ring once a key works it.
    mouseClick (*lfo);
    EXPECT_EQ (focused(), lfo);
    // Checked before the key is pressed, so the ring seen afterwards can only come from the key.
    EXPECT_FALSE (ringAt (lfo));
    press (up);
    EXPECT_TRUE (ringAt (lfo));
}
} // namespace
