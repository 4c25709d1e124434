// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiMonitorLog.h"

#include "MessageDecoder.h"

// Keeps a bounded list of monitor lines and turns them into text. An event either raises the count
// on an Active Sensing line at the end of the list or becomes a new line, and a full list loses
// its oldest line first. Decoding waits until a line's text is asked for and is then kept in the
// line, so even a const line is written to. Nothing here locks, so calls on one log must not
// overlap. A limit of 0 becomes 1, because push removes from the front of a full list before
// adding.
MidiMonitorLog::MidiMonitorLog (size_t max) : maxLines (juce::jmax<size_t> (1, max)) {}

const juce::String& MidiMonitorLog::Line::text() const
{
    if (note.isNotEmpty())
        return note;

    // Empty means not decoded yet: the decoder gives some text for every message, even an empty
    // one.
    if (words.isEmpty())
    {
        const bool in = direction == MidiTraffic::Direction::in;
        words = MessageDecoder::describe (message, in ? MessageDecoder::Direction::in : MessageDecoder::Direction::out);
        if (! sent)
            words << " (not sent: the port refused it)";
    }
    return words;
}

void MidiMonitorLog::add (const MidiTraffic::Event& event)
{
    Line line;
    line.time = event.time;
    line.direction = event.direction;
    line.port = event.port;
    line.sent = event.sent;

    if (event.message.isActiveSense())
    {
        // The counting lines at the end are the runs going on, one for each port and
        // direction: two instruments' Active Sensing interleave ten times a second each.
        // Any other message ends them all, so that no count stands above it.
        for (auto it = lines.rbegin(); it != lines.rend() && it->sensing > 0; ++it)
        {
            // Sensing from A, B, A gives two lines: A counting 2, B counting 1.
            if (it->direction == event.direction && it->port == event.port)
            {
                ++it->sensing;
                it->time = event.time;
                return;
            }
        }
        // Starting at 1 marks the line as a run; lines with 0, the lost-messages note included,
        // stop the search above.
        line.sensing = 1;
    }

    line.message = event.message;
    push (std::move (line));
}

void MidiMonitorLog::addLost (size_t count, juce::int64 time)
{
    if (count == 0)
        return;
    Line line;
    line.time = time;
    line.note = juce::String ((juce::int64) count) + (count == 1 ? " earlier message" : " earlier messages")
              + " not kept: the monitor keeps the last " + juce::String ((juce::int64) maxLines);
    push (std::move (line));
}

void MidiMonitorLog::clear()
{
    lines.clear();
    droppedLines = 0;
}

void MidiMonitorLog::push (Line line)
{
    if (lines.size() == maxLines)
    {
        lines.pop_front();
        // Index i now holds line droppedLines + i, counted since the last clear.
        ++droppedLines;
    }
    lines.push_back (std::move (line));
}

juce::String MidiMonitorLog::messageText (const Line& line)
{
    if (line.sensing > 1)
        return line.text() + ", " + juce::String (line.sensing) + " in a row";
    return line.text();
}

juce::String MidiMonitorLog::timeText (juce::int64 time)
{
    const juce::Time t (time);
    return t.formatted ("%H:%M:%S") + "." + juce::String (t.getMilliseconds()).paddedLeft ('0', 3);
}

juce::String MidiMonitorLog::directionText (MidiTraffic::Direction direction)
{
    return direction == MidiTraffic::Direction::in ? "in" : "out";
}

juce::String MidiMonitorLog::lineText (const Line& line)
{
    if (line.note.isNotEmpty())
        return timeText (line.time) + "  " + line.note;
    // Padding "in" to three characters keeps the ports aligned with those after "out".
    return timeText (line.time) + "  " + directionText (line.direction).paddedRight (' ', 3) + "  " + line.port + "  "
         + messageText (line);
}
