// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiTraffic.h"

#include <deque>

/**
    The lines of the MIDI monitor: one for each message in or out of the ports, with
    its time, direction and port, decoded as `zelphoran monitor` decodes it. A run of
    Active Sensing from one port is one line that counts it, also while another port's
    run interleaves with it; any other message ends the runs. The log keeps the last
    maxLines lines: older ones go from the front, and dropped() counts them.
*/
class MidiMonitorLog
{
public:
    struct Line
    {
        juce::int64 time = 0;   // of the message, or of the last Active Sensing of a run
        MidiTraffic::Direction direction = MidiTraffic::Direction::in;
        juce::String port;
        juce::MidiMessage message;
        bool sent = true;       // going out: false when the MIDI layer refused it
        int sensing = 0;        // Active Sensing messages folded into this line, or 0
        juce::String note;      // the monitor's own line, of no message and no port

        /** What the message is, in words: decoded the first time it is asked for, so
            that a busy wire costs only the lines that are shown, copied or saved. */
        const juce::String& text() const;

    private:
        mutable juce::String words;
    };

    static constexpr size_t defaultMaxLines = 5000;

    explicit MidiMonitorLog (size_t maxLines = defaultMaxLines);

    /** A message: a new line, or one more Active Sensing on the line of its run. */
    void add (const MidiTraffic::Event& event);
    /** That many messages went before they reached the log (its queue holds as many
        as the log while nobody takes them): said on a line of its own. */
    void addLost (size_t count, juce::int64 time);
    void clear();

    size_t size() const noexcept { return lines.size(); }
    const Line& operator[] (size_t index) const { return lines[index]; }
    size_t getMaxLines() const noexcept { return maxLines; }

    /** Lines gone from the front since the log was made or cleared. */
    juce::uint64 dropped() const noexcept { return droppedLines; }

    /** The message column of a line: its text, with the count of an Active Sensing run. */
    static juce::String messageText (const Line& line);
    /** A line as it is copied and saved: time, direction, port and message. */
    static juce::String lineText (const Line& line);
    /** The time of day of a line, to the millisecond. */
    static juce::String timeText (juce::int64 time);
    static juce::String directionText (MidiTraffic::Direction direction);

private:
    const size_t maxLines;
    std::deque<Line> lines;
    juce::uint64 droppedLines = 0;

    void push (Line line);
};
