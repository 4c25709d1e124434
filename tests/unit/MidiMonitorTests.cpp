// SPDX-License-Identifier: GPL-3.0-or-later
// What the MIDI monitor is made of: the ports telling what passes, the queue that the
// MIDI threads fill, and the log of lines with its bound and its Active Sensing runs.
#include "MidiRecorder.h"
#include "midi/MidiTraffic.h"
#include "midi/VirtualMidiService.h"
#include "protocol/MidiMonitorLog.h"
#include "protocol/SettingTable.h"
#include "protocol/SysexBuilder.h"
#include "ui/MidiMonitorWindow.h"

#include <gtest/gtest.h>

namespace
{
using MidiTraffic::Direction;

/** A device that sends back what it is sent, once for each message. */
class EchoDevice final : public VirtualMidiDevice
{
public:
    // Not owned. It must be set before a message can arrive, as the reply goes through it
    // unchecked.
    VirtualMidiService* service = nullptr;
    // Known only once plugIn has returned, because plugIn itself takes the device. It is filled in
    // before a port is opened, so no message is echoed under the starting 0.
    VirtualMidiService::DeviceId id = 0;

    void receivedFromComputer (const juce::MidiMessage& message) override { service->sendToComputer (id, message); }
};

MidiTraffic::Event event (Direction direction, const juce::String& port, const juce::MidiMessage& message, juce::int64 time = 0)
{
    // The final true marks the event as sent; a test that needs a refused one changes the field
    // afterwards.
    return { time, direction, port, message, true };
}
} // namespace

TEST (MidiTraffic, ThePortsTellWhatPassesWithTheirNameAndTheInputStaysTheSourceItsCallbackIsToldOf)
{
    VirtualMidiService service;
    EchoDevice echo;
    echo.service = &service;
    echo.id = service.plugIn ("Echo 1", &echo);

    // Room for 100 is far more than the three events expected, so a dropped count above zero would
    // be an error of the queue and not of its size.
    MidiTraffic::Queue queue (100);
    queue.watch (true);

    // Declared before the ports and so destroyed after them: the input holds a pointer to it.
    MidiRecorder recorder;
    auto in = service.openInput (0, &recorder);
    auto out = service.openOutput (0);
    ASSERT_NE (in, nullptr);
    ASSERT_NE (out, nullptr);
    in->start();

    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    ASSERT_TRUE (out->sendMessageNow (note));
    // The echo is awaited before the next send. Otherwise the refused Note Off could be told
    // before the echo, and the order out, in, out checked below would depend on timing.
    ASSERT_TRUE (recorder.waitFor ([] (auto& m) { return m.isNoteOn(); }).has_value());

    // A send that the MIDI layer refuses is told as not sent.
    service.failSendsAfter (echo.id, 0);
    // With 0 sends left to succeed the port returns false, yet the attempt must still reach the
    // queue, as the third event.
    EXPECT_FALSE (out->sendMessageNow (juce::MidiMessage::noteOff (1, 60)));

    // Starts at a value that can't be right, so that the 0 below shows that take() wrote it.
    size_t dropped = 99;
    const auto events = queue.take (dropped);
    EXPECT_EQ (dropped, 0u);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].direction, Direction::out);
    EXPECT_TRUE (events[0].sent);
    EXPECT_EQ (events[1].direction, Direction::in);
    EXPECT_TRUE (events[1].message.isNoteOn());
    EXPECT_EQ (events[2].direction, Direction::out);
    EXPECT_FALSE (events[2].sent);
    for (auto& e : events)
    {
        EXPECT_EQ (e.port, juce::String ("Echo 1"));
        EXPECT_GT (e.time, 0);
    }

    // Whoever opened the input compares the source with the port it was given.
    const auto sources = recorder.allSources();
    ASSERT_EQ (sources.size(), 1u);
    // The pointer must be the one that openInput returned. If a port wrapped inside it were handed
    // on instead, the owner's comparison would fail and the message would seem to come from a
    // stranger.
    EXPECT_EQ (sources[0], in.get());

    // Nobody watching: nothing queued.
    queue.watch (false);
    // -1 lifts the refusal, so the note goes out again and the empty queue is owed to the watching
    // that has stopped.
    service.failSendsAfter (echo.id, -1);
    ASSERT_TRUE (out->sendMessageNow (note));
    ASSERT_TRUE (recorder.waitFor ([] (auto& m) { return m.isNoteOn(); }).has_value());
    EXPECT_TRUE (queue.take (dropped).empty());

    in->stop();
}

TEST (MidiTraffic, TheQueueKeepsTheNewestAndWakesItsReaderOnceUntilItTakes)
{
    MidiTraffic::Queue queue (3);
    int wakes = 0;
    // The wake runs inside midiTraffic, on the caller's thread, so a plain int can count it here.
    queue.setWake ([&] { ++wakes; });

    // Notes 0 to 4 go into a queue of three: 3 pushes out 0 and 4 pushes out 1, which leaves 2, 3
    // and 4 and a dropped count of 2.
    for (int i = 0; i < 5; ++i)
        queue.midiTraffic (event (Direction::in, "p", juce::MidiMessage::noteOn (1, i, (juce::uint8) 1)));
    // Five events cause one wake. The reader takes all that is queued at once, so more wakes
    // before its take() would bring it nothing new.
    EXPECT_EQ (wakes, 1);

    size_t dropped = 0;
    auto events = queue.take (dropped);
    EXPECT_EQ (dropped, 2u);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events.front().message.getNoteNumber(), 2);
    EXPECT_EQ (events.back().message.getNoteNumber(), 4);

    queue.midiTraffic (event (Direction::in, "p", juce::MidiMessage::noteOn (1, 9, (juce::uint8) 1)));
    // The take() in between has armed the wake again, so the next event gives the second one.
    EXPECT_EQ (wakes, 2);
    queue.take (dropped);
    // The count covers the time since the last take(), so the two lost earlier aren't reported
    // again.
    EXPECT_EQ (dropped, 0u);

    // A reader that went is woken no more.
    queue.setWake (nullptr);
    queue.midiTraffic (event (Direction::in, "p", juce::MidiMessage::noteOn (1, 9, (juce::uint8) 1)));
    EXPECT_EQ (wakes, 2);
}

TEST (MidiMonitorLog, ARunOfActiveSensingIsOneLineThatCountsAndAnythingElseEndsIt)
{
    const juce::MidiMessage as (0xfe);
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    // A run belongs to one port and one direction, so runs can grow side by side, each on the line
    // where it began. Another message ends them all, whatever its port. With A, B, a note on A,
    // then B, A, B, the first two lines stay at 1, the note has 0, and new lines open for B, which
    // reaches 2, and for A with 1.
    const struct
    {
        const char* what;
        std::vector<MidiTraffic::Event> events;
        std::vector<int> sensingPerLine;   // 0: a line of another message
    } cases[] = {
        {"a run",
         {event (Direction::in, "A", as, 1), event (Direction::in, "A", as, 2),
          event (Direction::in, "A", as, 3)},
         {3}},
        {"cut by a message",
         {event (Direction::in, "A", as), event (Direction::out, "A", note), event (Direction::in, "A", as)},
         {1, 0, 1}},
        {"two ports",
         {event (Direction::in, "A", as), event (Direction::in, "B", as), event (Direction::in, "B", as)},
         {1, 2}},
        {"the other direction", {event (Direction::in, "A", as), event (Direction::out, "A", as)}, {1, 1}},
        {"two ports' runs interleaved",
         {event (Direction::in, "A", as), event (Direction::in, "B", as), event (Direction::in, "A", as),
          event (Direction::in, "B", as), event (Direction::in, "A", as)},
         {3, 2}},
        {"interleaved, then cut by a message",
         {event (Direction::in, "A", as), event (Direction::in, "B", as), event (Direction::in, "A", note),
          event (Direction::in, "B", as), event (Direction::in, "A", as), event (Direction::in, "B", as)},
         {1, 1, 0, 2, 1}},
        {"three ports, a direction apart",
         {event (Direction::in, "A", as), event (Direction::out, "A", as), event (Direction::in, "C", as),
          event (Direction::in, "A", as), event (Direction::out, "A", as)},
         {2, 2, 1}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A log of its own for each case, as a run left open would swallow the next case's first
        // event.
        MidiMonitorLog log;
        for (auto& e : c.events)
            log.add (e);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the log's
        // size.
        ASSERT_EQ (log.size(), c.sensingPerLine.size());
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_EQ (log[i].sensing, c.sensingPerLine[i]) << i;
    }

    MidiMonitorLog log;
    log.add (event (Direction::in, "A", as, 1000));
    log.add (event (Direction::in, "A", as, 1100));
    // A growing line takes the time of its latest message, 1100 and not 1000.
    EXPECT_EQ (log[0].time, 1100);
    EXPECT_TRUE (MidiMonitorLog::messageText (log[0]).endsWith ("2 in a row"));
}

TEST (MidiMonitorLog, KeepsTheLastLinesCountsTheOnesGoneAndSaysWhatTheQueueLost)
{
    MidiMonitorLog log (3);
    for (int i = 0; i < 5; ++i)
        log.add (event (Direction::out, "Zelphoran MIDI 1", juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 1)));

    ASSERT_EQ (log.size(), 3u);
    EXPECT_EQ (log.dropped(), 2u);
    EXPECT_EQ (log[0].text(), MidiMonitorLog::messageText (log[0]));
    // Notes 60 to 64 were added and the last three kept, so the oldest line is note 62, which is
    // 3E in hex.
    EXPECT_TRUE (log[0].text().contains ("(90 3E 01)")) << log[0].text();

    // The loss is written as a line of its own and counts against the bound: the oldest line makes
    // way, the size stays 3 and the note is the last line, at index 2.
    log.addLost (7, 0);
    EXPECT_EQ (log.size(), 3u);
    EXPECT_TRUE (log[2].note.isNotEmpty());
    EXPECT_TRUE (MidiMonitorLog::lineText (log[2]).contains ("7 earlier messages not kept: the monitor keeps the last 3"));

    log.clear();
    EXPECT_EQ (log.size(), 0u);
    EXPECT_EQ (log.dropped(), 0u);
}

TEST (MidiMonitorLog, ALineSaysItsTimeDirectionPortAndTheDecodedMessage)
{
    MidiMonitorLog log;
    SysexBuilder frame;
    const unsigned char on = 1;
    frame.buildAnswer (0x05, SettingCommand::lfoRetrig, &on, 1, false);
    // juce::Time counts months from 0. The time is built as local time, so the expected
    // 12:34:56.789 holds in whatever zone the test runs.
    auto e = event (Direction::out, "Zelphoran MIDI 1", juce::MidiMessage (frame.mFrame, frame.mFrameLength),
                    juce::Time (2027, 0, 3, 12, 34, 56, 789).toMilliseconds());
    log.add (e);
    // The same event is changed and added again. The first line must keep its own copy, or it too
    // would end in "not sent".
    e.sent = false;
    log.add (e);

    const auto line = MidiMonitorLog::lineText (log[0]);
    EXPECT_EQ (line, juce::String ("12:34:56.789  out  Zelphoran MIDI 1  Zelphoran frame 05: sets lfo-retrigger = on"));
    EXPECT_EQ (log[0].text(), MidiMonitorLog::messageText (log[0]));
    EXPECT_TRUE (MidiMonitorLog::lineText (log[1]).endsWith ("(not sent: the port refused it)"));
}

TEST (MidiMonitorPlace, TheMonitorOpensBesideTheMainWindowWhereTheScreenHasRoom)
{
    using R = juce::Rectangle<int>;
    // Sizes held as points: x is the width and y the height.
    const juce::Point<int> wanted{782, 441}, smallest{522, 241};
    const struct
    {
        const char* what;
        R screen, main, expected;
    } cases[] = {
        {"a wide screen: on the right, level with its top",
         {0, 0, 2560, 1440},
         {883, 493, 795, 454},
         {1686, 493, 782, 441}},
        {"no room on the right: on the left",
         {0, 0, 1920, 1080},
         {1100, 300, 795, 454},
         {310, 300, 782, 441}},
        {"neither side, room below: below, from its left",
         {0, 0, 1280, 1400},
         {243, 100, 795, 454},
         {243, 562, 782, 441}},
        {"a little room, most of it below: shrunk to it",
         {0, 0, 1280, 1024},
         {243, 250, 795, 454},
         {243, 712, 782, 312}},
        {"no room anywhere: over it, down and right",
         {0, 0, 1280, 1024},
         {0, 0, 1280, 1024},
         {40, 40, 782, 441}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The last argument is the gap between the windows. On the right, 883 + 795 + 8 = 1686; on
        // the left, 1100 - 8 - 782 = 310; below, 100 + 454 + 8 = 562. In the shrunk case 1024 -
        // 712 = 312 rows are left below and 242 above: both reach the smallest height of 241, and
        // the larger wins.
        const auto placed = MidiMonitorWindow::placeBeside (c.main, c.screen, wanted, smallest, 8);
        // Compared as text so that a failure prints the coordinates.
        EXPECT_EQ (placed.toString(), c.expected.toString());
        EXPECT_TRUE (c.screen.contains (placed));
        if (!juce::String (c.what).startsWith ("no room"))
        {
            EXPECT_FALSE (placed.intersects (c.main));
        }
    }
}
