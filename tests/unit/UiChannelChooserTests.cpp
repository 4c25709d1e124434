// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI channel knobs: click cycles, the frame each value shows, values out of range.

#include "UiTestSupport.h"

#include "ui/GUIMIDIChooser.h"

#include <gtest/gtest.h>

namespace
{
// The chooser with a collector listening to it and its two knobs at hand. Each test makes its own,
// so channel values and collected messages do not carry over.
struct Chooser
{
    Chooser()
    {
        chooser.addActionListener (&collector);
        // The pointer stays null if no child has the name or the child is not an ImageButton.
        receive = dynamic_cast<juce::ImageButton*> (findByName ("mMidiInKnob"));
        transmit = dynamic_cast<juce::ImageButton*> (findByName ("mMidiOutKnob"));
    }

    // Looks at direct children only and returns the first with the name, or null.
    juce::Component* findByName (const juce::String& name)
    {
        for (auto* child : chooser.getChildren())
            if (child->getName() == name)
                return child;

        return nullptr;
    }

    /** True if the knob shows frame 1..17. */
    static bool shows (juce::ImageButton& knob, int frame)
    {
        // Compares pixels with the frame expected, which tells frames apart only because all 17
        // differ; EveryFrameIsDistinct checks that.
        return UiTest::samePixels (knob.getNormalImage(), GUIMIDIChooser::getKnobFrame (frame));
    }

    /** Clicks and returns the one message the click sent. */
    juce::String clickOnce (juce::ImageButton& knob)
    {
        UiTest::click (knob);
        // The message does not have to be there when the click returns, so it is awaited before
        // the collector is emptied.
        collector.waitFor (1);
        const auto sent = collector.drain();
        // None or several messages come back in angle brackets, such as <> or <a|b>, so the
        // comparison in the test fails and prints what was sent.
        return sent.size() == 1 ? sent[0] : "<" + sent.joinIntoString ("|") + ">";
    }

    GUIMIDIChooser chooser;
    UiActionCollector collector;
    juce::ImageButton* receive = nullptr;
    juce::ImageButton* transmit = nullptr;
};

TEST (UiChannelChooser, KnobsSitWhereTheScalesArePrinted)
{
    Chooser c;
    ASSERT_NE (c.receive, nullptr);
    ASSERT_NE (c.transmit, nullptr);
    EXPECT_EQ (c.chooser.getBounds(), juce::Rectangle<int> (0, 0, 288, 120));
    EXPECT_EQ (c.receive->getBounds(), juce::Rectangle<int> (168, 16, 66, 65));
    EXPECT_EQ (c.transmit->getBounds(), juce::Rectangle<int> (42, 17, 66, 65));
    // Asked through Component, where hitTest is public. The whole rectangle takes clicks, not just
    // the drawn knob.
    EXPECT_TRUE (static_cast<juce::Component*> (c.receive)->hitTest (0, 0));  // a transparent corner
}

TEST (UiChannelChooser, BothKnobsStartOnChannelOne)
{
    Chooser c;
    // Values count from 0 and channel one is value 0, shown by frame 2. The first click therefore
    // sends 1 and moves on to frame 3.
    EXPECT_TRUE (Chooser::shows (*c.receive, 2));
    EXPECT_TRUE (Chooser::shows (*c.transmit, 2));
    EXPECT_EQ (c.clickOnce (*c.receive), "MIN  1");
    EXPECT_TRUE (Chooser::shows (*c.receive, 3));
}

TEST (UiChannelChooser, SeventeenClicksOnTheReceiveKnobGoRoundOnce)
{
    Chooser c;
    c.chooser.setChannelIn (0);

    for (int i = 1; i <= 17; ++i)
    {
        // The receive knob has 17 values, 0 to 16. Values 0 to 15 show frames 2 to 17, and 16
        // shows frame 1: click 16 sends 16 with frame 1, click 17 sends 0 with frame 2.
        const int value = i % 17;
        EXPECT_EQ (c.clickOnce (*c.receive), "MIN  " + juce::String (value)) << "click " << i;
        EXPECT_TRUE (Chooser::shows (*c.receive, value == 16 ? 1 : value + 2)) << "click " << i;
        EXPECT_TRUE (Chooser::shows (*c.transmit, 2));
    }
}

TEST (UiChannelChooser, SixteenClicksOnTheTransmitKnobGoRoundOnce)
{
    Chooser c;
    c.chooser.setChannelOut (0);

    for (int i = 1; i <= 16; ++i)
    {
        // The transmit knob has no value 16, so it goes from 15 (frame 17) straight back to 0
        // (frame 2) and skips frame 1.
        const int value = i % 16;
        EXPECT_EQ (c.clickOnce (*c.transmit), "MOUT " + juce::String (value)) << "click " << i;
        EXPECT_TRUE (Chooser::shows (*c.transmit, value + 2)) << "click " << i;
        EXPECT_TRUE (Chooser::shows (*c.receive, 2));
    }
}

TEST (UiChannelChooser, SettersShowTheFrameOfEachValueAndSendNothing)
{
    Chooser c;

    for (int value = 0; value <= 16; ++value)
    {
        c.chooser.setChannelIn (value);
        EXPECT_TRUE (Chooser::shows (*c.receive, value == 16 ? 1 : value + 2)) << "receive " << value;
    }

    for (int value = 0; value <= 15; ++value)
    {
        c.chooser.setChannelOut (value);
        EXPECT_TRUE (Chooser::shows (*c.transmit, value + 2)) << "transmit " << value;
    }

    // Checked once after all 33 setter calls: a change made by the program must not be reported
    // like a click.
    EXPECT_TRUE (c.collector.drain().isEmpty());
}

TEST (UiChannelChooser, ValuesOutOfRangeAreKeptButNotShown)
{
    struct Case
    {
        bool receive;
        int shown, outOfRange;
        const char* nextMessage;
        int nextFrame;
    };

    // The picture stays as it was, but the stored value is what the next click counts from: it
    // adds one and takes the remainder. After 200 the receive knob gets 201 - 11 * 17 = 14 and
    // shows frame 16.
    const Case cases[] = {
        { false, 4, 16, "MOUT 1", 3 },      // 17 mod 16
        { false, 9, -1, "MOUT 0", 2 },      // 2^32 - 1 + 1 wraps to 0
        { true, 4, 200, "MIN  14", 16 },    // 201 mod 17
        { true, 16, 17, "MIN  1", 3 },      // 18 mod 17
    };

    for (const auto& k : cases)
    {
        Chooser c;
        auto& knob = k.receive ? *c.receive : *c.transmit;
        const auto set = [&] (int v) { k.receive ? c.chooser.setChannelIn (v) : c.chooser.setChannelOut (v); };

        // A value in range first, so the knob shows a known frame that the value out of range must
        // leave alone.
        set (k.shown);
        const int shownFrame = k.shown == 16 && k.receive ? 1 : k.shown + 2;
        set (k.outOfRange);
        EXPECT_TRUE (Chooser::shows (knob, shownFrame)) << k.outOfRange;
        EXPECT_TRUE (c.collector.drain().isEmpty());

        EXPECT_EQ (c.clickOnce (knob), k.nextMessage);
        EXPECT_TRUE (Chooser::shows (knob, k.nextFrame)) << k.outOfRange;
    }
}

TEST (UiChannelChooser, EveryFrameIsDistinct)
{
    for (int a = 1; a <= 17; ++a)
    {
        ASSERT_TRUE (GUIMIDIChooser::getKnobFrame (a).isValid());

        // Starts at a + 1 so each of the 136 pairs is compared once and no frame with itself.
        for (int b = a + 1; b <= 17; ++b)
            EXPECT_FALSE (UiTest::samePixels (GUIMIDIChooser::getKnobFrame (a), GUIMIDIChooser::getKnobFrame (b)))
                << a << " and " << b;
    }
}

TEST (UiChannelChooser, TheHiddenComboBoxSendsItsIndex)
{
    Chooser c;
    auto* combo = UiTest::find<juce::ComboBox> (c.chooser);
    ASSERT_NE (combo, nullptr);
    EXPECT_EQ (combo->getNumItems(), 16);
    EXPECT_EQ (combo->getItemText (15), "Channel 16");
    EXPECT_EQ (combo->getTextWhenNothingSelected(), "Channel 1");

    // The notification is asynchronous, so the message must be awaited. It carries the index
    // counted from 0: the item reading Channel 16 sends 15.
    combo->setSelectedItemIndex (15, juce::sendNotificationAsync);
    ASSERT_TRUE (c.collector.waitFor (1));
    EXPECT_EQ (c.collector.drain(), juce::StringArray ("MOUT 15"));
}
} // namespace
