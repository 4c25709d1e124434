// SPDX-License-Identifier: GPL-3.0-or-later
// SysEx messages joined again from the buffers a MIDI service hands over: whole, or
// dropped and told, never passed on with a piece missing.

#include "midi/SysexAssembler.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

/** One step fed to the assembler: SysEx bytes, a short message, or a loss. */
struct Step
{
    // The kind picks the call made on the assembler; for lost the bytes are not used, so those
    // steps leave them empty.
    enum Kind { sysex, shortMessage, lost } kind;
    Bytes bytes;
};

// One row of the table: the steps run in order on a fresh assembler, then both lists must match
// exactly, in order and in number. An empty list therefore demands that nothing was sent.
struct Case
{
    const char* name;
    std::vector<Step> steps;
    std::vector<Bytes> messages;
    std::vector<int> cuts;
};

// Keeps what the assembler tells its listener. Messages and cuts go into separate lists, so the
// order between a message and a cut is not checked.
struct Recorder final : SysexAssembler::Listener
{
    // Copies the raw bytes out, so the comparison does not depend on the MidiMessage after the
    // callback returns.
    void message (const juce::MidiMessage& m) override { messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize()); }
    void cutSysex (int bytes) override { cuts.push_back (bytes); }
    std::vector<Bytes> messages;
    std::vector<int> cuts;
};

// Builds 0xf0, dataBytes times 0x11, then 0xf7, so the result is dataBytes + 2 long. The resize
// counts the 0xf0 already there, hence the + 1.
Bytes longSysex (size_t dataBytes)
{
    Bytes b { 0xf0 };
    b.resize (dataBytes + 1, 0x11);
    b.push_back (0xf7);
    return b;
}

// Takes the half-open range from..to: slice (sysex, 2, 5) gives bytes 2, 3 and 4, so neighbouring
// slices share their boundary number.
Bytes slice (const Bytes& b, size_t from, size_t to) { return Bytes (b.begin() + (long) from, b.begin() + (long) to); }
} // namespace

TEST (SysexAssembler, JoinsWholeMessagesAndDropsAndTellsCutOnes)
{
    const Bytes sysex { 0xf0, 0x7d, 0x01, 0x02, 0x03, 0xf7 };
    const Bytes noteOn { 0x90, 0x3c, 0x40 };
    const auto big = longSysex (SysexAssembler::maximumLength + 10);
    // A cut reports how many bytes were dropped. A note after three bytes gives 3, and the tail
    // that follows adds no second cut; after a loss the tail is counted too, 3 + 3 = 6. A loss
    // between messages still reports a cut, of 0 bytes. The clock byte comes out ahead of the
    // SysEx it interrupted, which stays whole.
    const Case cases[] = {
        { "one SysEx in three buffers", { { Step::sysex, slice (sysex, 0, 2) }, { Step::sysex, slice (sysex, 2, 5) }, { Step::sysex, slice (sysex, 5, 6) } },
          { sysex }, {} },
        { "two SysEx in one buffer", { { Step::sysex, { 0xf0, 0x01, 0xf7, 0xf0, 0x02, 0xf7 } } }, { { 0xf0, 0x01, 0xf7 }, { 0xf0, 0x02, 0xf7 } }, {} },
        { "a clock byte inside a SysEx", { { Step::sysex, { 0xf0, 0x01, 0xf8, 0x02, 0xf7 } } }, { { 0xf8 }, { 0xf0, 0x01, 0x02, 0xf7 } }, {} },
        { "a note during a SysEx cuts it", { { Step::sysex, slice (sysex, 0, 3) }, { Step::shortMessage, noteOn }, { Step::sysex, slice (sysex, 3, 6) } },
          { noteOn }, { 3 } },
        { "a new SysEx before the end of the last", { { Step::sysex, { 0xf0, 0x01, 0x02 } }, { Step::sysex, sysex } }, { sysex }, { 3 } },
        { "a status byte inside the SysEx bytes", { { Step::sysex, { 0xf0, 0x01, 0x90, 0x02, 0xf7 } } }, {}, { 2 } },
        { "bytes lost during a SysEx", { { Step::sysex, slice (sysex, 0, 3) }, { Step::lost, {} }, { Step::sysex, slice (sysex, 3, 6) }, { Step::sysex, sysex } },
          { sysex }, { 6 } },
        { "bytes lost between messages", { { Step::lost, {} }, { Step::sysex, { 0x05, 0x06, 0xf7 } }, { Step::sysex, sysex } }, { sysex }, { 0 } },
        { "a SysEx longer than the longest passed on", { { Step::sysex, big } }, {}, { (int) SysexAssembler::maximumLength + 1 } },
        { "malformed short messages", { { Step::shortMessage, { 0x90, 0x3c } }, { Step::shortMessage, { 0x90, 0x3c, 0x80 } }, { Step::shortMessage, { 0x3c, 0x40, 0x00 } } },
          {}, {} },
        { "stray bytes and an end with no start", { { Step::sysex, { 0x01, 0x02, 0xf7 } } }, {}, {} },
    };
    for (auto& c : cases)
    {
        // Names the failing row, since all rows share the two expectations below.
        SCOPED_TRACE (c.name);
        Recorder recorder;
        SysexAssembler assembler (recorder);
        for (auto& step : c.steps)
        {
            if (step.kind == Step::sysex)
                assembler.pushSysexBytes (step.bytes.data(), (int) step.bytes.size(), 0.0);
            else if (step.kind == Step::shortMessage)
                assembler.pushShortMessage (step.bytes.data(), (int) step.bytes.size(), 0.0);
            else
                assembler.lost();
        }
        EXPECT_EQ (recorder.messages, c.messages);
        EXPECT_EQ (recorder.cuts, c.cuts);
    }
}
