// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from a MIDI port, as the three receivers of the program take them: the
// detector's identity-reply handling, the settings answers, the upload's
// acknowledgements. The input is either one message of any bytes (what a port layer
// may hand over) or a byte stream cut into pieces and put together again by JUCE's
// own MIDI parser, as its ALSA and Windows drivers do with what the system delivers.
//
// Besides crashes, each receiver's promise is checked against a reading of the bytes
// made here: a message is taken only when it holds every byte the receiver reads, and
// what is taken is what those bytes say. Small messages live inside the MidiMessage
// object, where the address sanitizer cannot see a read past their end; each message
// is therefore given twice, with different bytes behind it (its time stamp), and the
// receivers must decide the same both times.

#include "FuzzCheck.h"
#include "firmware/LPC23XXUpdater.h"
#include "protocol/HWDetectorMidiCallback.h"
#include "protocol/HWMessages.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace
{
struct Outcome
{
    bool detectorAnswered = false;
    unsigned char detectorId = 0, rev[4] {};
    bool settingTaken = false;
    unsigned char settingValue = 0;
    bool ackTaken = false;
    juce::uint8 ackStatus = 0;

    bool operator== (const Outcome& o) const
    {
        return detectorAnswered == o.detectorAnswered && detectorId == o.detectorId
            && std::equal (rev, rev + 4, o.rev) && settingTaken == o.settingTaken
            && settingValue == o.settingValue && ackTaken == o.ackTaken && ackStatus == o.ackStatus;
    }
};

/** Where a SysEx message ends: its first F7 after byte 0, or its size. */
int endOf (const juce::uint8* d, int n)
{
    for (int i = 1; i < n; ++i)
        if (d[i] == 0xf7)
            return i;
    return n;
}

struct Receivers
{
    unsigned char waitedCommand = 0x05;
    int expectedCounter = 0;

    Outcome offer (const juce::MidiMessage& message)
    {
        Outcome o;

        // The detector, looking for the instrument in its normal firmware.
        HWDetector::setLookedAfterFamily (0x04, 0x00);
        HWDetector::setLookedAfterMember (0x01, 0x01);
        HWDetector::mSoftRev1 = HWDetector::mSoftRev2 = HWDetector::mSoftRev3 = HWDetector::mSoftRev4 = 0xee;
        HWDetector::MidiCallback detector;
        detector.handleIncomingMidiMessage (nullptr, message);
        o.detectorAnswered = detector.mAnswered.load();
        o.detectorId = detector.mReplyDeviceId.load();
        HWDetector::getSoftwareRev (o.rev[0], o.rev[1], o.rev[2], o.rev[3]);

        // A settings read waiting for its answer.
        HWMessages::mWaitedSysexCommand = waitedCommand;
        HWMessages::mResponse = 0xee;
        HWMessages::mWaitResponse = true;
        HWMessages::midiReceived (message);
        o.settingTaken = ! HWMessages::mWaitResponse.load();
        o.settingValue = HWMessages::mResponse.load();
        HWMessages::mWaitResponse = false;

        // The upload waiting for the acknowledgement of its message with this counter;
        // the updater's input callback passes on only messages whose byte 8 is 04.
        const bool passedOn = message.getRawDataSize() > 8 && message.getRawData()[8] == 0x04;
        o.ackTaken = passedOn && LPC23XXUpdater::readAcknowledgement (message, expectedCounter, o.ackStatus);
        if (! o.ackTaken)
            o.ackStatus = 0;

        check (message, o);
        return o;
    }

    void check (const juce::MidiMessage& message, const Outcome& o) const
    {
        const auto* d = message.getRawData();
        const int n = message.getRawDataSize();
        const bool sysex = n > 0 && d[0] == 0xf0;

        // An identity reply is taken only whole: byte 4 02, then 00 20 6B 04 00 01 01 and
        // four version bytes, all before the F7 (bytes 1 and 3 are not examined). Any
        // other reply that ends the wait for the port is marked as another maker's.
        const unsigned char wanted[] = { 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00, 0x01, 0x01 };
        const bool whole = sysex && n > 4 && endOf (d, n) >= 16 && std::equal (wanted, wanted + 8, d + 4);
        if (whole)
        {
            FUZZ_CHECK (o.detectorAnswered && o.detectorId == d[2] && std::equal (o.rev, o.rev + 4, d + 12));
        }
        else
        {
            FUZZ_CHECK (o.rev[0] == 0xee && o.rev[1] == 0xee && o.rev[2] == 0xee && o.rev[3] == 0xee);
            if (o.detectorAnswered)
                FUZZ_CHECK (o.detectorId == 0xff && sysex && n > 4 && d[4] == 0x02);
        }

        // A settings answer: the command at byte 8 and the value at byte 9, both before
        // the F7.
        if (o.settingTaken)
        {
            FUZZ_CHECK (sysex && endOf (d, n) >= 10);
            FUZZ_CHECK (d[8] == waitedCommand && o.settingValue == d[9]);
        }
        else
        {
            FUZZ_CHECK (o.settingValue == 0xee);
        }

        // An acknowledgement: a frame of 9 to 48 bytes with the counter at byte 6 and at
        // most 28 payload bytes; its status is FD for no payload, the first unpacked
        // byte when the packed bytes fit the declared length, 00 when they do not.
        if (o.ackTaken)
        {
            FUZZ_CHECK (n >= 9 && n <= SysexBuilder::maxFrameLength);
            FUZZ_CHECK (d[6] == expectedCounter && d[8] == 0x04 && d[7] <= LPC23XXUpdater::packetSize);
            const int length = d[7];
            juce::uint8 status = 0xfd;
            if (length != 0)
            {
                const int packed = 8 * ((length + 6) / 7);
                status = n - 11 == packed ? (juce::uint8) ((d[10] << 1) | (d[17] & 1)) : 0x00;
            }
            FUZZ_CHECK (o.ackStatus == status);
        }
    }

    void offerTwice (const juce::MidiMessage& message)
    {
        auto first = message;
        first.setTimeStamp (0.0);
        auto second = message;
        double pattern;
        const juce::uint8 f7s[sizeof (double)] = { 0xf7, 0x04, 0xf7, 0x04, 0xf7, 0x04, 0x01, 0x42 };
        std::memcpy (&pattern, f7s, sizeof (pattern));
        second.setTimeStamp (pattern);
        FUZZ_CHECK (offer (first) == offer (second));
    }
};

/** Takes JUCE's parser's output as a driver's input thread does: whole messages are
    handed on, pieces of a SysEx still growing are left alone, as the receivers' base
    callback leaves them. */
struct Collector
{
    void handleIncomingMidiMessage (void*, const juce::MidiMessage& m) { messages.push_back (m); }
    void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}
    std::vector<juce::MidiMessage> messages;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    HWDetector::diagnosticLines = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider fuzz (data, size);
    Receivers receivers;
    receivers.waitedCommand = fuzz.PickValueInArray ({ 0x05, 0x07, 0x09, 0x0b, 0x0d, 0x0f, 0x11, 0x13, 0x25 });
    receivers.expectedCounter = fuzz.ConsumeIntegralInRange (0, 127);

    if (fuzz.ConsumeBool())
    {
        // One message of any bytes.
        const auto bytes = fuzz.ConsumeRemainingBytes<juce::uint8>();
        if (! bytes.empty())
            receivers.offerTwice (juce::MidiMessage (bytes.data(), (int) bytes.size(), 0.0));
        return 0;
    }

    // A stream, delivered in pieces of the sizes the input chooses.
    Collector collector;
    juce::MidiDataConcatenator parser (256);
    while (fuzz.remaining_bytes() > 0)
    {
        const auto piece = fuzz.ConsumeBytes<juce::uint8> (fuzz.ConsumeIntegralInRange<size_t> (1, 64));
        parser.pushMidiData (piece.data(), (int) piece.size(), 0.0, (void*) nullptr, collector);
    }
    for (auto& m : collector.messages)
        receivers.offerTwice (m);
    return 0;
}
