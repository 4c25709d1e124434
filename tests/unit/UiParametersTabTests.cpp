// SPDX-License-Identifier: GPL-3.0-or-later
// The parameters tab's levers: what each click sends and shows, what the setters show.

#include "UiTestSupport.h"

#include "ui/GUIAftertouchSelector.h"
#include "ui/GUIArpHold.h"
#include "ui/GUIInputGain.h"
#include "ui/GUIKeyboard.h"
#include "ui/GUILFO.h"
#include "ui/GUIMIDIChooser.h"
#include "ui/GUIParametersTab.h"
#include "ui/GUIVelocitySelector.h"
#include "protocol/SettingTable.h"
#include "ui/PanelButton.h"
#include "ui/PanelLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Clicks the levers of the parameters tab and checks the action message each click sends together
// with the picture the lever then shows. Levers are named by finder functions that search a given
// tab when called, so the tables can refer to them before any tab exists. One table drives the
// parameterised test with fixed messages and pictures; the last two tests take their words from
// the setting table instead, which ties the panel, the messages and the table together. The
// collector has to be drained between steps, or an old message would be taken for the answer to
// the next one.
juce::Rectangle<int> rect (const PanelLayout::Box& b) { return { b.x, b.y, b.w, b.h }; }

using LeverFinder = std::function<juce::ImageButton* (GUIParametersTab&)>;

// For a switch that holds exactly one button: the type finds the switch, and its only button is
// the lever. The keyboard has two levers and needs the lookup by bounds below.
template <typename Switch>
LeverFinder single()
{
    return [] (GUIParametersTab& tab) { return UiTest::onlyButton (*UiTest::find<Switch> (tab)); };
}

LeverFinder keyboardLever (const PanelLayout::Box& lever)
{
    // The box is captured by value, because the finder is kept and called long after this function
    // has returned.
    return [lever] (GUIParametersTab& tab)
    {
        return UiTest::find<juce::ImageButton> (*UiTest::find<GUIKeyboard> (tab), rect (lever));
    };
}

// The finders must stand above the tables that copy them: objects at namespace scope in one file
// are initialised in the order they are written, and a finder copied too early would be empty.
const LeverFinder gateLever = single<GUIInputGain>();
const LeverFinder modeLever = keyboardLever (PanelLayout::keyboardModeLever);
const LeverFinder legatoLever = keyboardLever (PanelLayout::keyboardLegatoLever);
const LeverFinder lfoLever = single<GUILFO>();
const LeverFinder velocityLever = single<GUIVelocitySelector>();
const LeverFinder aftertouchLever = single<GUIAftertouchSelector>();
const LeverFinder arpLever = single<GUIArpHold>();

struct Click
{
    // A command word padded with spaces to five characters, then the value, as in "LFO  1".
    const char* message;
    // H, C or L, for the lever picture high, centre or low.
    char picture;
};

struct LeverCase
{
    const char* name;
    LeverFinder lever;
    std::function<void (GUIParametersTab&)> setters;  // run in order before the clicks
    char pictureAfterSetters;
    std::vector<Click> clicks;
};

// Values step up by one and wrap: the gate goes from 0 to 1, 2 and 0. Picture letters do not
// follow the values alike: 0 is H for the gate but C for note priority. A value out of range
// leaves the old picture but still counts for the next click: gate 7 becomes 8, which wraps by
// three to 2, and note priority -1 becomes 0. Aftertouch 255 becomes 0 because the sum overflows 8
// bits; without that, 256 would wrap by three to 1.
const LeverCase leverCases[] = {
    { "gate cycle", gateLever, [] (auto& t) { t.setAudioGateThreshold (0); }, 'H',
      { { "INGN 1", 'C' }, { "INGN 2", 'L' }, { "INGN 0", 'H' }, { "INGN 1", 'C' } } },
    { "gate 7 kept, not shown", gateLever, [] (auto& t) { t.setAudioGateThreshold (1); t.setAudioGateThreshold (7); }, 'C',
      { { "INGN 2", 'L' }, { "INGN 0", 'H' } } },
    { "note priority cycle", modeLever, [] (auto& t) { t.setKeyboardMode (0); }, 'C',
      { { "MKEY 1", 'L' }, { "MKEY 2", 'H' }, { "MKEY 0", 'C' } } },
    { "note priority -1 kept, not shown", modeLever, [] (auto& t) { t.setKeyboardMode (2); t.setKeyboardMode (-1); }, 'H',
      { { "MKEY 0", 'C' } } },
    { "legato cycle", legatoLever, [] (auto& t) { t.setLegatoState (0); }, 'L',
      { { "LKEY 1", 'H' }, { "LKEY 0", 'L' } } },
    { "legato 5 is on", legatoLever, [] (auto& t) { t.setLegatoState (5); }, 'H', { { "LKEY 0", 'L' } } },
    { "legato -1 is off", legatoLever, [] (auto& t) { t.setLegatoState (1); t.setLegatoState (-1); }, 'L', { { "LKEY 1", 'H' } } },
    { "LFO cycle", lfoLever, [] (auto& t) { t.setLFORetrig (false); }, 'L',
      { { "LFO  1", 'H' }, { "LFO  0", 'L' } } },
    { "LFO set on", lfoLever, [] (auto& t) { t.setLFORetrig (true); }, 'H', { { "LFO  0", 'L' } } },
    { "velocity cycle", velocityLever, [] (auto& t) { t.setVelocityCurbNum (0); }, 'H',
      { { "VELO 1", 'C' }, { "VELO 2", 'L' }, { "VELO 0", 'H' } } },
    { "velocity from 2", velocityLever, [] (auto& t) { t.setVelocityCurbNum (2); }, 'L', { { "VELO 0", 'H' } } },
    { "aftertouch cycle", aftertouchLever, [] (auto& t) { t.setAftertouchCurbNum (0); }, 'H',
      { { "AFTE 1", 'C' }, { "AFTE 2", 'L' }, { "AFTE 0", 'H' } } },
    { "aftertouch 255 wraps in 8 bits", aftertouchLever, [] (auto& t) { t.setAftertouchCurbNum (1); t.setAftertouchCurbNum (255); }, 'C',
      { { "AFTE 0", 'H' }, { "AFTE 1", 'C' } } },
    { "arpeggiator hold cycle", arpLever, [] (auto& t) { t.setArpHold (false); }, 'L',
      { { "ARP  1", 'H' }, { "ARP  0", 'L' } } },
    { "arpeggiator hold set on", arpLever, [] (auto& t) { t.setArpHold (true); }, 'H', { { "ARP  0", 'L' } } },
};

// Adds nothing of its own; it only gives the parameterised test its parameter type.
class UiLeverTest : public ::testing::TestWithParam<LeverCase>
{
};

TEST_P (UiLeverTest, ClicksSendTheNextValueAndShowItsPicture)
{
    const auto& c = GetParam();
    GUIParametersTab tab;
    UiActionCollector collector;
    tab.registerListener (&collector);
    auto* lever = c.lever (tab);
    ASSERT_NE (lever, nullptr);

    // Setters must change the picture silently. A message from one of them would also be mistaken
    // for the answer to the first click.
    c.setters (tab);
    EXPECT_TRUE (collector.drain().isEmpty()) << "a setter broadcast";
    EXPECT_TRUE (UiTest::samePixels (lever->getNormalImage(), UiTest::leverPicture (c.pictureAfterSetters)));

    for (size_t i = 0; i < c.clicks.size(); ++i)
    {
        UiTest::click (*lever);
        ASSERT_TRUE (collector.waitFor (1)) << "click " << i;
        // Read in place and not drained, so that the count at the end of the step still includes
        // it.
        EXPECT_EQ (collector.messages[0], juce::String (c.clicks[i].message)) << "click " << i;
        EXPECT_TRUE (UiTest::samePixels (lever->getNormalImage(), UiTest::leverPicture (c.clicks[i].picture)))
            << "click " << i;
        // The wait is satisfied by the first message; the count then catches a second one that has
        // arrived by now.
        EXPECT_EQ (collector.drain().size(), 1) << "click " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (AllLevers, UiLeverTest, ::testing::ValuesIn (leverCases),
                          [] (const ::testing::TestParamInfo<LeverCase>& leverCase)
                          {
                              // Test names may hold no spaces or punctuation and must differ from
                              // one another, so "gate 7 kept, not shown" becomes
                              // gate7keptnotshown. Two cases that differ only in the dropped
                              // characters would clash.
                              return juce::String (leverCase.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });

TEST (UiParametersTab, EveryLeverStartsOnThePictureOfItsStartingValue)
{
    GUIParametersTab tab;
    // The same pictures the table above expects after a setter is given 0 or false, so a new tab
    // already shows those values.
    const std::pair<LeverFinder, char> expected[] = {
        { gateLever, 'H' }, { modeLever, 'C' }, { legatoLever, 'L' }, { lfoLever, 'L' },
        { velocityLever, 'H' }, { aftertouchLever, 'H' }, { arpLever, 'L' },
    };

    for (const auto& [finder, picture] : expected)
        EXPECT_TRUE (UiTest::samePixels (finder (tab)->getNormalImage(), UiTest::leverPicture (picture)));
}

TEST (UiParametersTab, LeversKeepTheirPictureOnHoverAndPressAndTakeClicksEverywhere)
{
    GUIParametersTab tab;

    for (const auto& finder : { gateLever, modeLever, legatoLever, lfoLever, velocityLever, aftertouchLever, arpLever })
    {
        auto* lever = finder (tab);
        // A button can show other images under the mouse and while pressed; with any difference
        // the lever would seem to move before its value changes.
        EXPECT_TRUE (UiTest::samePixels (lever->getOverImage(), lever->getNormalImage()));
        EXPECT_TRUE (UiTest::samePixels (lever->getDownImage(), lever->getNormalImage()));
        // An image button can be set to let clicks through where its picture is transparent, which
        // would leave dead spots around the lever.
        EXPECT_TRUE (static_cast<juce::Component*> (lever)->hitTest (0, 0));  // a transparent corner
    }
}

TEST (UiParametersTab, ChildrenSitAtTheirPrintedPlaces)
{
    GUIParametersTab tab;
    EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (0, 0, 795, 420));

    const std::pair<juce::Component*, PanelLayout::Box> children[] = {
        { UiTest::find<GUIMIDIChooser> (tab), PanelLayout::channelChooser },
        { UiTest::find<GUIInputGain> (tab), PanelLayout::inputGain },
        { UiTest::find<GUIKeyboard> (tab), PanelLayout::keyboard },
        { UiTest::find<GUILFO> (tab), PanelLayout::lfo },
        { UiTest::find<GUIVelocitySelector> (tab), PanelLayout::velocity },
        { UiTest::find<GUIAftertouchSelector> (tab), PanelLayout::aftertouch },
        { UiTest::find<GUIArpHold> (tab), PanelLayout::arpHold },
    };

    for (const auto& [child, box] : children)
    {
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), rect (box));
    }

    // The levers fill their switch, or sit where the keyboard's panel prints them.
    EXPECT_EQ (velocityLever (tab)->getBounds(), juce::Rectangle<int> (0, 0, 29, 65));
    // Bounds are relative to the parent component, so these are places within the keyboard's panel
    // and not within the tab.
    EXPECT_EQ (modeLever (tab)->getBounds(), juce::Rectangle<int> (58, 129, 29, 65));
    EXPECT_EQ (legatoLever (tab)->getBounds(), juce::Rectangle<int> (152, 9, 29, 65));
}

TEST (UiParametersTab, ClicksOnOtherButtonsAreIgnored)
{
    // The switch is used without a tab, so the collector listens to it directly.
    GUIVelocitySelector velocity;
    UiActionCollector collector;
    velocity.addActionListener (&collector);
    juce::TextButton stranger;

    // The handler is called directly with a button the switch does not own, then with null; it
    // must recognise its own lever and send nothing for either.
    velocity.buttonClicked (&stranger);
    velocity.buttonClicked (nullptr);

    EXPECT_TRUE (collector.drain().isEmpty());
}
} // namespace

// The words the command-line tool prints for each value are the ones printed on the
// panel beside the lever position that value shows: one table for both.
TEST (UiParametersTab, EachLeverPositionShowsTheWordTheSettingTableGivesItsValue)
{
    struct Lever
    {
        const char* setting;
        LeverFinder lever;
        // A picture the lever never shows has no entry, so the levers with two positions lack C.
        std::map<char, juce::String> printedBeside;   // picture -> label on the panel
    };
    const Lever levers[] = {
        { "audio-gate", gateLever, { { 'H', "high" }, { 'C', "medium" }, { 'L', "low" } } },
        { "note-priority", modeLever, { { 'H', "high" }, { 'C', "last" }, { 'L', "low" } } },
        { "legato", legatoLever, { { 'H', "on" }, { 'L', "off" } } },
        { "lfo-retrigger", lfoLever, { { 'H', "on" }, { 'L', "off" } } },
        { "arp-hold", arpLever, { { 'H', "on" }, { 'L', "off" } } },
        // The curve symbols, top to bottom: straight, fast then flat, slow then steep.
        { "velocity-curve", velocityLever, { { 'H', "linear" }, { 'C', "logarithmic" }, { 'L', "exponential" } } },
        { "aftertouch-curve", aftertouchLever, { { 'H', "linear" }, { 'C', "logarithmic" }, { 'L', "exponential" } } },
    };

    for (auto& l : levers)
    {
        SCOPED_TRACE (l.setting);
        auto* setting = SettingTable::byName (l.setting);
        ASSERT_NE (setting, nullptr);

        GUIParametersTab tab;
        UiActionCollector collector;
        tab.registerListener (&collector);
        auto* lever = l.lever (tab);
        ASSERT_NE (lever, nullptr);

        std::set<juce::String> seen;
        // One click for each word makes a full round: a lever with three values that starts at 0
        // sends 1, 2 and 0.
        for (int i = 0; i < setting->words().size(); ++i)
        {
            UiTest::click (*lever);
            ASSERT_TRUE (collector.waitFor (1));
            const auto message = collector.drain()[0];
            // Leads from the message back to its setting, which proves that this lever sends the
            // command of the setting it is listed under.
            ASSERT_EQ (SettingTable::byActionMessage (message), setting) << message;
            // The value starts at index 5, after the padded command word: "AFTE 2" gives 2.
            const auto word = setting->wordFor ((unsigned char) message.substring (5).getIntValue());

            // Stays '?' if the lever shows none of the listed pictures; the lookup below then
            // throws, as the map has no such key, and the test fails.
            char shown = '?';
            for (auto& [picture, label] : l.printedBeside)
                if (UiTest::samePixels (lever->getNormalImage(), UiTest::leverPicture (picture)))
                    shown = picture;
            EXPECT_EQ (word, l.printedBeside.at (shown)) << message;
            seen.insert (word);
        }
        // A set drops repeats, so a word that came up twice would leave it short.
        EXPECT_EQ ((int) seen.size(), setting->words().size());   // every value of the table is reached
    }
}

// A screen reader hears each lever by the setting's label, and each position by the
// table's word for the value that position sends.
TEST (UiParametersTab, EachSettingLeverIsReadInTheWordsOfTheSettingTable)
{
    const std::pair<const char*, LeverFinder> levers[] = {
        { "audio-gate", gateLever }, { "lfo-retrigger", lfoLever }, { "arp-hold", arpLever },
        { "velocity-curve", velocityLever }, { "aftertouch-curve", aftertouchLever },
    };

    for (auto& [name, finder] : levers)
    {
        SCOPED_TRACE (name);
        auto* setting = SettingTable::byName (name);
        ASSERT_NE (setting, nullptr);

        GUIParametersTab tab;
        UiActionCollector collector;
        tab.registerListener (&collector);
        // The finders return a plain image button, while positions and their names belong to
        // PanelButton; a lever of another kind gives null here.
        auto* lever = dynamic_cast<PanelButton*> (finder (tab));
        ASSERT_NE (lever, nullptr);

        EXPECT_EQ (lever->getTitle(), juce::String (setting->label));
        ASSERT_EQ (lever->getNumPositions(), setting->words().size());

        // From the second position, so that every move below changes the position.
        lever->moveToPosition (1);
        // Removes whatever that move has sent, so that the loop reads its own messages only.
        collector.drain();

        std::set<juce::String> sent;
        // Starting from position 1, the loop moves to 0, then 1, then 2 where there is a third,
        // and so never asks for the position the lever is already in.
        for (int position = 0; position < lever->getNumPositions(); ++position)
        {
            lever->moveToPosition (position);
            ASSERT_TRUE (collector.waitFor (1)) << position;
            const auto message = collector.drain()[0];
            ASSERT_EQ (SettingTable::byActionMessage (message), setting) << message;
            const auto word = setting->wordFor ((unsigned char) message.substring (5).getIntValue());

            // The position is checked along with the message, so the lever cannot send one value
            // and show another.
            EXPECT_EQ (lever->getShownPosition(), position) << message;
            // The name on the lever may differ from the table's word in its capitals only, as
            // Linear does from linear.
            EXPECT_EQ (lever->getPositionName (position).toLowerCase(), word) << message;
            // The comparison above ignores capitals, so the first letter is checked on its own.
            EXPECT_EQ (lever->getPositionName (position).substring (0, 1),
                       word.substring (0, 1).toUpperCase()) << message;
            sent.insert (message);
        }
        // Two positions that sent the same message would leave the set smaller than the number of
        // positions.
        EXPECT_EQ ((int) sent.size(), lever->getNumPositions());   // each position its own value
    }
}
