// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedLoader.h"

#include "protocol/SysexBuilder.h"
#include "protocol/SysexData.h"
#include "protocol/SysexPacking.h"
#include "protocol/WireFormat.h"

namespace
{
namespace Loader = WireFormat::Loader;
using WireFormat::counterPosition, WireFormat::lengthPosition, WireFormat::commandPosition;

// Judges each frame the computer sends to the loader and returns a Reply saying what to send, now
// or later, and whether the instrument goes or the upload is done. take() settles start and end
// messages itself and hands data packets to takeData(), which checks layout, order and checksum
// before it adds to the image. packetsAccepted drives the sequence: it gives the counter due next
// and moves only when a packet's bytes are kept, so a rejected packet is due again under its old
// number. A frame out of order gets no answer, only a recorded violation.
juce::String hex (int byte) { return juce::String::toHexString (byte).paddedLeft ('0', 2).toUpperCase(); }

/** An acknowledgement as the loader sends it; the request counter is the computer's,
    echoed. */
juce::MidiMessage acknowledgement (unsigned char counter, unsigned char status)
{
    SysexBuilder frame;
    frame.buildAnswer (counter, Loader::acknowledge, &status, 1, true);
    return frame.toMidiMessage();
}
} // namespace

bool SimulatedLoader::checkFrame (const juce::uint8* data, int size, const juce::String& what, bool damaged)
{
    // The header is read before size is compared with anything, so the caller must pass a frame
    // that holds at least the header bytes.
    const int length = data[lengthPosition];
    const bool packed = data[commandPosition] == Loader::data;
    const int expectedSize = packed ? WireFormat::packedFrameOverhead + (int) sysexPackedSize (length)
                                    : WireFormat::plainFrameOverhead + length;

    // Only the first fault found is reported. takeData() relies on the length range tested here:
    // it unpacks into an array of maxPackedPayload bytes.
    juce::String fault;
    if (data[5] != WireFormat::headerValue)
        fault = "header value " + hex (data[5]) + " instead of " + hex (WireFormat::headerValue);
    else if (data[size - 1] != WireFormat::sysexEnd)
        fault = "no F7 at its end";
    else if (packed && (length < 1 || length > SysexBuilder::maxPackedPayload))
        fault = "a payload length of " + juce::String (length);
    else if (! packed && length != 0)
        fault = "a payload of " + juce::String (length) + " bytes";
    else if (size != expectedSize)
        fault = juce::String (size) + " bytes instead of " + juce::String (expectedSize);

    if (fault.isEmpty())
        return true;

    violation (what + ": " + fault, damaged);
    return false;
}

void SimulatedLoader::violation (const juce::String& text, bool damaged)
{
    (damaged ? lineDamage : violations).add (text);
}

// The upload in progress, the late delay and the recorded violations stay as they are.
void SimulatedLoader::clearFaults()
{
    rejections.clear();
    ackFaults.clear();
    unplugAfter = -1;
}

SimulatedLoader::Reply SimulatedLoader::take (const juce::uint8* data, int size, bool damaged)
{
    const unsigned char counter = data[counterPosition], command = data[commandPosition];
    // Data packet k carries k mod 128; the end carries the number that follows the last.
    const auto nextCounter = (unsigned char) ((packetsAccepted + 1) % 128);
    Reply reply;

    if (command == Loader::start)
    {
        if (! checkFrame (data, size, "start message", damaged))
            return reply;
        if (counter != 0x00)
        {
            violation ("start message: counter " + hex (counter) + " instead of 00", damaged);
            return reply;
        }

        // A start is taken in any state, even in the middle of an upload, and begins again from
        // nothing. Faults that were set but not yet used stay, and apply to the new upload's
        // packet numbers.
        image.reset();
        uploadComplete = false;
        uploadStarted = true;
        awaitingResend = false;
        packetsAccepted = packetsReceived = 0;
        reply.answers.push_back (acknowledgement (counter, Loader::accepted));
        return reply;
    }

    if (command == Loader::end)
    {
        if (! checkFrame (data, size, "end message", damaged))
            return reply;
        if (! uploadStarted)
        {
            violation ("end message without a start message", damaged);
            return reply;
        }
        // Tested before the counter, which could look right: with 4 packets accepted and the 5th
        // rejected, the number due is still 05, and an end message carrying 05 would pass.
        if (awaitingResend)
        {
            violation ("end message while data packet " + juce::String (packetsAccepted + 1)
                           + " waits to be sent again",
                       damaged);
            return reply;
        }
        if (counter != nextCounter)
        {
            violation ("end message after " + juce::String (packetsAccepted) + " data packets: counter "
                           + hex (counter) + " instead of " + hex (nextCounter),
                       damaged);
            return reply;
        }

        // The end message gets no acknowledgement, only the completed flag. A second one is then a
        // violation, while uploadComplete stays set until the next start.
        uploadStarted = false;
        uploadComplete = true;
        reply.completed = true;
        return reply;
    }

    if (command != Loader::data)
    {
        violation ("unknown command " + hex (command), damaged);
        return reply;
    }

    return takeData (data, size, damaged);
}

SimulatedLoader::Reply SimulatedLoader::takeData (const juce::uint8* data, int size, bool damaged)
{
    const unsigned char counter = data[counterPosition], length = data[lengthPosition];
    // The first packet carries 1, as the start message took 0. After 127 accepted packets (127 +
    // 1) % 128 gives 0: the counter wraps while packetsAccepted goes on.
    const auto nextCounter = (unsigned char) ((packetsAccepted + 1) % 128);
    Reply reply;

    const juce::String what ("data packet " + juce::String (packetsAccepted + 1));
    if (! checkFrame (data, size, what, damaged))
        return reply;
    if (! uploadStarted)
    {
        violation (what + " without a start message", damaged);
        return reply;
    }
    // A packet sent again after it was accepted ends here too: once packet 3 is kept, 04 is due,
    // and another 03 is recorded and left unanswered.
    if (counter != nextCounter)
    {
        violation (what + ": counter " + hex (counter) + " instead of " + hex (nextCounter), damaged);
        return reply;
    }

    // Counts arrivals, not kept packets: one rejected twice and then accepted adds three here and
    // one to packetsAccepted.
    ++packetsReceived;
    const int k = packetsAccepted + 1;

    // The packet is neither kept nor answered. The switch is cleared so that the same packet gets
    // through once the instrument is back.
    if (k == unplugAfter)
    {
        unplugAfter = -1;
        reply.unplug = true;
        return reply;
    }

    // Read as the programs read the instrument's frames; checkFrame has made sure that
    // the frame fits the record.
    SysexData frame;
    frame.fill (juce::MidiMessage (data, size));
    unsigned char bytes[SysexBuilder::maxPackedPayload];
    int unpacked = length;
    if (frame.DecodeData (bytes, unpacked, WireFormat::checksumPosition, size - WireFormat::packedFrameOverhead) != 0)
    {
        // Damaged on the way: the loader asks for it again, as it does for any
        // packet whose checksum does not match.
        violation (what + ": checksum " + hex (data[WireFormat::checksumPosition]) + " does not match its bytes", damaged);
        awaitingResend = true;
        reply.answers.push_back (acknowledgement (counter, Loader::rejected));
        return reply;
    }

    // Comes after the checksum test, so a damaged packet uses up none of the planned rejections.
    // With 2 set for packet 3, its first two intact arrivals are refused and the third is taken.
    // No violation is recorded, as the computer did nothing wrong.
    if (auto it = rejections.find (k); it != rejections.end() && it->second > 0)
    {
        --it->second;
        awaitingResend = true;
        reply.answers.push_back (acknowledgement (counter, Loader::rejected));
        return reply;
    }

    image.append (bytes, length);
    ++packetsAccepted;
    awaitingResend = false;

    // The packet is already kept, so the loader has moved on whatever the computer gets to hear.
    // Each fault is used once, and copied out before its entry is erased.
    if (auto it = ackFaults.find (k); it != ackFaults.end())
    {
        const auto fault = it->second;
        ackFaults.erase (it);
        spoil (fault, counter, reply);
        return reply;
    }

    reply.answers.push_back (acknowledgement (counter, Loader::accepted));
    return reply;
}

void SimulatedLoader::spoil (AckFault fault, unsigned char counter, Reply& reply) const
{
    unsigned char status = Loader::accepted;
    switch (fault)
    {
        case AckFault::drop:
            return;
        case AckFault::wrongCounter:
            // Wrapped like the real counter, so that 127 becomes 0 and stays a 7-bit data byte.
            reply.answers.push_back (acknowledgement ((unsigned char) ((counter + 1) % 128), status));
            return;
        case AckFault::garble:
            reply.answers.push_back (acknowledgement (counter, 0x42));
            return;
        case AckFault::late:
        case AckFault::duplicated:
        case AckFault::damaged:
        {
            SysexBuilder built;
            built.buildAnswer (counter, Loader::acknowledge, &status, 1, true);
            // Done once the frame is built, so its checksum is still that of the intact byte.
            // Flipping the lowest bit leaves the top bit alone, and the frame remains well-formed
            // SysEx.
            if (fault == AckFault::damaged)
                built.mFrame[WireFormat::packedPosition] ^= 0x01;
            const auto ack = built.toMidiMessage();
            if (fault == AckFault::late)
            {
                reply.late = ack;
                return;
            }
            reply.answers.push_back (ack);
            if (fault == AckFault::duplicated)
                reply.answers.push_back (ack);
            return;
        }
        case AckFault::oversized:
        {
            // The header of an acknowledgement, then zeros to 60 bytes: longer than
            // any frame.
            SysexBuilder head;
            head.buildAnswer (counter, Loader::acknowledge, &status, 1, false);
            juce::MemoryBlock big (60, true);
            big.copyFrom (head.mFrame, 0, (size_t) WireFormat::payloadPosition);
            static_cast<unsigned char*> (big.getData())[59] = WireFormat::sysexEnd;
            reply.answers.push_back (juce::MidiMessage (big.getData(), (int) big.getSize()));
            return;
        }
    }
}
