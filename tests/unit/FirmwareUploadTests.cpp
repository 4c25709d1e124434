// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareTestSupport.h"
#include "firmware/HWUpdater.h"
#include "firmware/HWUpdaterMidiCallback.h"
#include "protocol/SysexBuilder.h"
#include "protocol/SysexPacking.h"

#include <gtest/gtest.h>

#include <functional>

using namespace FirmwareTest;

namespace
{
// Picks out the messages with command 03 in byte 8, in the order sent and with repeats kept, so a
// packet sent again shows as a further entry. The size is tested first because a shorter message
// has no byte 8 to read.
std::vector<juce::MidiMessage> dataPackets (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<juce::MidiMessage> packets;
    for (auto& m : messages)
        if (m.getRawDataSize() > 8 && m.getRawData()[8] == 0x03)
            packets.push_back (m);
    return packets;
}

/** A stream that declares one length and holds another, handing its bytes over at
    most a few at a time, and that may not know its length at all. */
class UnevenStream final : public juce::InputStream
{
public:
    // The content is copied, while the declared length is kept apart from it and may be larger, or
    // -1 for unknown.
    UnevenStream (const juce::MemoryBlock& content, juce::int64 declaredLength, int bytesPerRead)
        : data (content), declared (declaredLength), perRead (bytesPerRead) {}

    juce::int64 getTotalLength() override { return declared; }
    // Goes by the bytes really held, not by the declared length.
    bool isExhausted() override { return position >= (juce::int64) data.getSize(); }
    juce::int64 getPosition() override { return position; }
    // Takes any position, even one past the end; read then finds nothing left.
    bool setPosition (juce::int64 newPosition) override { position = newPosition; return true; }

    int read (void* dest, int maxBytes) override
    {
        // Held at zero, since a position of 150 in 100 bytes would otherwise give -50.
        const auto left = juce::jmax ((juce::int64) 0, (juce::int64) data.getSize() - position);
        // The smallest of three limits: with 28 bytes asked for, 5 allowed per read and 3 left, n
        // is 3. A caller has to read again until it has enough.
        const int n = (int) juce::jmin ((juce::int64) juce::jmin (maxBytes, perRead), left);
        if (n > 0)
            std::memcpy (dest, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += n;
        return n;
    }

private:
    juce::MemoryBlock data;
    juce::int64 declared;
    int perRead;
    juce::int64 position = 0;
};

/** Passes everything on to another port, noting for each message the progress the
    updater reports while it goes out. */
class ProgressSamplingOutput final : public MidiOutputPort
{
public:
    // Keeps references, so the port and the updater must outlive this object.
    ProgressSamplingOutput (MidiOutputPort& p, LPC23XXUpdater& u) : port (p), updater (u) {}

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        // The sample is taken before the message is passed on, so it shows the updater's state
        // while this message is still unsent. A message too short for byte 8 is noted with command
        // -1.
        samples.push_back ({ message.getRawDataSize() > 8 ? message.getRawData()[8] : -1,
                             updater.GetProgression(), updater.IsUpdating() });
        return port.sendMessageNow (message);
    }

    juce::String getName() const override { return port.getName(); }

    struct Sample
    {
        int command;
        double progress;
        bool updating;
    };
    std::vector<Sample> samples; // written by one thread at a time, read after the upload

private:
    MidiOutputPort& port;
    LPC23XXUpdater& updater;
};

/** An updater sending into a recording port, acknowledged by hand. */
struct ManualRig
{
    // Declared first and so destroyed last, after the stream and the output it works with; the
    // destructor therefore has to stop the worker before any member goes.
    LPC23XXUpdater updater;
    RecordingOutput output;
    // Declared before the stream, which reads from this memory and so must be destroyed first.
    juce::MemoryBlock image;
    std::unique_ptr<juce::MemoryInputStream> stream;

    explicit ManualRig (size_t size) : image (makeImage (size))
    {
        // With false the stream does not copy the image but reads it in place.
        stream = std::make_unique<juce::MemoryInputStream> (image, false);
    }

    // Stops the worker while the output and the stream still exist, also when a test returns early
    // from a failed assertion.
    ~ManualRig() { updater.abandon(); }

    bool start() { return updater.StartUpdate (&output, stream.get()); }

    /** Acknowledges and waits for the next message to go out. */
    juce::MidiMessage answer (const juce::MidiMessage& ack)
    {
        // Counted before the acknowledgement is given; counted afterwards, a quick reply might
        // already be included and the wait would run out.
        const auto before = output.count();
        updater.AckReceived (ack);
        EXPECT_TRUE (waitUntil ([&] { return output.count() > before; }));
        // If the wait failed, this is still the earlier message, and the test goes on with a
        // failure noted.
        return output.sent().back();
    }

    /** Gives an acknowledgement that must be ignored; the short time-out then ends the
        upload, after which nothing more can have gone out. */
    void ignored (const juce::MidiMessage& ack)
    {
        const auto before = output.count();
        updater.AckReceived (ack);
        // Needs a short acknowledgement time-out set by the test beforehand. Waiting for the end
        // of the upload, rather than for a fixed moment, is what proves that no late reply was on
        // its way.
        ASSERT_TRUE (waitUntil ([&] { return ! updater.IsUpdating(); }));
        EXPECT_EQ (output.count(), before);
        EXPECT_FALSE (updater.HasCompleted());
    }
};
} // namespace

// Uploads through a simulated instrument and checks both ends: the image it put together and every
// message on the way. The sizes lie around the packet limit of 28 bytes, with an empty image as
// the lowest case.
TEST (FirmwareUpload, ImagesOfEverySizeArriveByteIdentical)
{
    struct Case
    {
        size_t size;
        std::vector<int> packetLengths; // empty: only checked by count
        int packets;
    };
    // 29 bytes make a full packet and one of a single byte. 400 * 28 - 5 is 11195 bytes, whose
    // last packet holds 23; its 400 packets take the 7-bit counter past 127 three times, so packet
    // 400 carries 400 mod 128 = 16.
    const Case cases[] = {
        { 0, {}, 0 },
        { 1, { 1 }, 1 },
        { 28, { 28 }, 1 },
        { 29, { 28, 1 }, 2 },
        { 57, { 28, 28, 1 }, 3 },
        { 400 * 28 - 5, {}, 400 },
    };

    LoaderRig rig;
    for (auto& c : cases)
    {
        // One rig serves all sizes, so the messages of the previous upload have to go before this
        // one's are counted.
        rig.instrument.clearReceived();
        const auto image = makeImage (c.size, (juce::uint32) c.size + 3);
        ASSERT_TRUE (rig.upload (image)) << c.size;

        // The updater does not wait for an answer to the end message, so the instrument may still
        // be taking it when upload returns.
        ASSERT_TRUE (waitUntil ([&] { return rig.instrument.isUploadComplete(); })) << c.size;
        EXPECT_EQ (rig.instrument.getUploadedImage(), image) << c.size;

        const auto received = rig.instrument.getReceived();
        // The two extra messages are the start and the end. This must hold before the loop below
        // indexes by packet number.
        ASSERT_EQ (received.size(), (size_t) c.packets + 2) << c.size;

        // Start with counter 0, packet k with k mod 128, end with (total + 1) mod 128.
        EXPECT_EQ (bytesOf (received.front()),
                   (std::vector<unsigned char> { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x01, 0xf7 }));
        for (int k = 1; k <= c.packets; ++k)
        {
            const auto& m = received[(size_t) k];
            ASSERT_EQ (m.getRawData()[8], 0x03);
            ASSERT_EQ (m.getRawData()[6], k % 128) << "packet " << k;
            // Byte 7 gives the length before packing, while the size of the frame follows from the
            // packed length.
            const int length = m.getRawData()[7];
            EXPECT_EQ (m.getRawDataSize(), 11 + sysexPackedSize (length));
            if (! c.packetLengths.empty())
            {
                // Packets count from 1, the expected lengths from 0.
                EXPECT_EQ (length, c.packetLengths[(size_t) k - 1]);
            }
        }
        // With no packets the end carries counter 1; with 400 it carries 401 mod 128 = 17.
        EXPECT_EQ (bytesOf (received.back()),
                   (std::vector<unsigned char> { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01,
                                                 (unsigned char) ((c.packets + 1) % 128), 0x00, 0x02, 0xf7 }));
        EXPECT_EQ (rig.updater.GetProgression(), 1.0);
        EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty())
            << rig.instrument.getProtocolViolations().joinIntoString ("; ");
    }
}

// A sampling port between the updater and the instrument records the progress just before each
// message is passed on.
TEST (FirmwareUpload, ProgressCountsThePacketsSent)
{
    // As each message goes out: the start at 0, data packet k at (k - 1) / total (its
    // own count drops once it is sent), the end at 1 while the upload still runs.
    for (size_t size : { (size_t) 3 * 28, (size_t) 5 * 28 - 3 })
    {
        SCOPED_TRACE (size);
        LoaderRig rig;
        ProgressSamplingOutput sampler (*rig.output, rig.updater);
        const auto image = makeImage (size);
        juce::MemoryInputStream stream (image, false);

        ASSERT_TRUE (rig.updater.StartUpdate (&sampler, &stream));
        // The samples may be read once the worker has finished, as it writes them while the upload
        // runs.
        ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }));
        ASSERT_TRUE (rig.updater.HasCompleted());

        // Rounds up to whole packets: 84 bytes give 111 / 28 = 3, and 137 bytes give 164 / 28 = 5.
        const int total = (int) (size + 27) / 28;
        ASSERT_EQ (sampler.samples.size(), (size_t) total + 2);
        EXPECT_EQ (sampler.samples.front().command, 0x01);
        EXPECT_EQ (sampler.samples.front().progress, 0.0);
        for (int k = 1; k <= total; ++k)
        {
            const auto& sample = sampler.samples[(size_t) k];
            EXPECT_EQ (sample.command, 0x03);
            EXPECT_TRUE (sample.updating);
            // With three packets the values are 0, 1/3 and 2/3; the tolerance allows for rounding
            // in the division.
            EXPECT_NEAR (sample.progress, (double) (k - 1) / total, 1e-12) << "packet " << k;
        }
        EXPECT_EQ (sampler.samples.back().command, 0x02);
        EXPECT_TRUE (sampler.samples.back().updating);
        // All packets are out by now, yet IsUpdating is still true: a progress of 1 does not mean
        // that the upload is over.
        EXPECT_EQ (sampler.samples.back().progress, 1.0);
        EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty());
    }
}

// The declared length fixes the number of packets in advance, so a stream that runs dry must end
// the upload without the end message, while one that is merely slow must not.
TEST (FirmwareUpload, OnlyAStreamThatDeliversItsWholeDeclaredLengthCompletes)
{
    const ScopedAckTimeout timeout (2000);
    const auto image = makeImage (100);

    struct Case
    {
        const char* name;
        juce::int64 declared, position;
        int bytesPerRead;
        bool starts, completes;
        int dataPackets;
    };
    // 140 declared bytes mean 5 packets, but 100 real ones fill three (84 bytes) and leave 16 for
    // the fourth, which is not sent. 101 declared bytes want 17 in the fourth packet and also find
    // 16. From position 10 there are 90 bytes: three full packets and one of 6.
    const Case cases[] = {
        { "length unknown", -1, 0, 100, false, false, 0 },
        { "position past the end", 100, 150, 100, false, false, 0 },
        { "40 bytes missing", 140, 0, 100, true, false, 3 },
        { "one byte missing", 101, 0, 100, true, false, 3 },
        { "bytes handed over 5 at a time", 100, 0, 5, true, true, 4 },
        { "bytes handed over 1 at a time, from 10 on", 100, 10, 1, true, true, 4 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoaderRig rig;
        UnevenStream stream (image, c.declared, c.bytesPerRead);
        stream.setPosition (c.position);

        EXPECT_EQ (rig.updater.StartUpdate (rig.output.get(), &stream), c.starts);
        // True at once where the start was refused.
        ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }));
        EXPECT_EQ (rig.updater.HasCompleted(), c.completes);
        EXPECT_EQ (rig.instrument.isUploadComplete(), c.completes);
        EXPECT_EQ (rig.instrument.getDataPacketsReceived(), c.dataPackets);

        if (! c.starts)
        {
            // A refused start sends nothing at all, not even the start message.
            EXPECT_TRUE (rig.instrument.getReceived().empty());
        }
        if (c.completes)
        {
            // The image that arrives begins at the starting position, not at the first byte of the
            // stream.
            EXPECT_EQ (rig.instrument.getUploadedImage(),
                       juce::MemoryBlock (image.begin() + c.position, image.getSize() - (size_t) c.position));
        }
        EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty());
    }
}

TEST (FirmwareUpload, TheUpdatersInputCallbackPassesOnlyAcknowledgements)
{
    // The callback that the update procedure gives its input port, with the one upload
    // worker of the program behind it.
    const ScopedAckTimeout timeout (300);
    // Shared by the whole program, so each case must leave it idle for the next one and for other
    // tests.
    auto& updater = HWUpdater::mUpdater;

    // Copies a message with one byte replaced, so that each case differs from a real
    // acknowledgement just where its name says.
    auto withByte = [] (juce::MidiMessage m, int index, juce::uint8 value)
    {
        std::vector<unsigned char> bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
        bytes[(size_t) index] = value;
        return juce::MidiMessage (bytes.data(), (int) bytes.size(), 0.0);
    };
    const auto ack = ackFrame (0, 0x00);

    struct Case
    {
        const char* name;
        juce::MidiMessage message;
        bool passed;
    };
    // The third case has 04 one place too early, which must not count. The last is cut after byte
    // 7, so there is no byte 8 to look at.
    const Case cases[] = {
        { "an acknowledgement (byte 8 is 04)", ack, true },
        { "byte 8 is 05", withByte (ack, 8, 0x05), false },
        { "04 in byte 7, 03 in byte 8", withByte (withByte (ack, 7, 0x04), 8, 0x03), false },
        { "only 8 bytes", juce::MidiMessage (ack.getRawData(), 8, 0.0), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingOutput output;
        const auto image = makeImage (60);
        juce::MemoryInputStream stream (image, false);
        ASSERT_TRUE (updater.StartUpdate (&output, &stream));

        // Called directly, in place of a MIDI input; the source is null because no device is
        // involved.
        HWUpdater::mCallBack.handleIncomingMidiMessage (nullptr, c.message);

        if (c.passed)
        {
            // The worker answered it with data packet 1.
            EXPECT_TRUE (waitUntil ([&] { return output.count() == 2; }));
            EXPECT_EQ (output.sent().back().getRawData()[8], 0x03);
        }

        // Nothing else comes: the short time-out ends the upload with nothing more sent.
        ASSERT_TRUE (waitUntil ([&] { return ! updater.IsUpdating(); }));
        // Two messages if the acknowledgement got through, otherwise the start message alone.
        EXPECT_EQ (output.count(), c.passed ? 2u : 1u);
        EXPECT_FALSE (updater.HasCompleted());
        // The output and the stream end with this pass of the loop, while the updater lives on; it
        // must be done with them before that.
        updater.abandon();
    }
}

TEST (FirmwareUpload, OnlyTheBytesFromTheStreamPositionOnAreSent)
{
    LoaderRig rig;
    const auto image = makeImage (40);
    juce::MemoryInputStream stream (image, false);
    // Leaves 30 of the 40 bytes, sent as one packet of 28 and one of 2.
    stream.setPosition (10);

    ASSERT_TRUE (rig.updater.StartUpdate (rig.output.get(), &stream));
    ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }));
    EXPECT_TRUE (rig.updater.HasCompleted());
    EXPECT_EQ (rig.instrument.getUploadedImage(), juce::MemoryBlock (image.begin() + 10, 30));
    EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty());
}

TEST (FirmwareUpload, RejectedPacketGoesOutUnchangedUntilSixteenRejectionsInARow)
{
    struct Case
    {
        int rejections;
        bool completes;
    };
    // Either side of the limit: 15 rejections are survived if the next answer accepts, the
    // sixteenth ends the upload.
    for (auto c : { Case { 2, true }, Case { 15, true }, Case { 16, false } })
    {
        LoaderRig rig;
        rig.instrument.rejectPacket (3, c.rejections);
        const auto image = makeImage (5 * 28);

        EXPECT_EQ (rig.upload (image), c.completes) << c.rejections;

        const auto packets = dataPackets (rig.instrument.getReceived());
        // Each rejection but the last allowed one brings another send. 2 rejections give 3 sends
        // and 15 give 16; 16 also give 16, since the sixteenth is not followed by a new try.
        const int sendsOfThird = juce::jmin (c.rejections + 1, LPC23XXUpdater::maxRejectionsInARow);
        // Packets 1 and 2 are at index 0 and 1, so the sends of packet 3 begin at index 2.
        ASSERT_GE (packets.size(), (size_t) (2 + sendsOfThird));
        // The whole frame is compared, counter included: a repeat does not take a new counter.
        for (int i = 0; i < sendsOfThird; ++i)
            EXPECT_EQ (bytesOf (packets[(size_t) (2 + i)]), bytesOf (packets[2])) << "send " << i;

        EXPECT_TRUE (rig.instrument.getProtocolViolations().isEmpty())
            << rig.instrument.getProtocolViolations().joinIntoString ("; ");
        if (c.completes)
        {
            EXPECT_EQ (rig.instrument.getUploadedImage(), image);
        }
        else
        {
            // After the last rejection neither packet 3 again nor packet 4 goes out.
            EXPECT_EQ (packets.size(), (size_t) (2 + sendsOfThird));
        }
    }
}

TEST (FirmwareUpload, AcknowledgementsThatMustBeIgnoredLeaveTheUploadWaiting)
{
    // Every upload here ends by this time-out, so it also sets how long the test takes.
    const ScopedAckTimeout timeout (300);

    for (auto fault : { SimulatedZelphoran::AckFault::drop, SimulatedZelphoran::AckFault::wrongCounter,
                        SimulatedZelphoran::AckFault::garble, SimulatedZelphoran::AckFault::oversized })
    {
        LoaderRig rig;
        // The instrument takes packet 4 as usual; its answer to that packet is what goes wrong.
        // That is why four packets are received and the fifth is not.
        rig.instrument.setAckFault (4, fault);

        // Nothing after packet 4 goes out, and the upload is given up, not hung.
        EXPECT_FALSE (rig.upload (makeImage (10 * 28))) << (int) fault;
        EXPECT_FALSE (rig.updater.IsUpdating());
        EXPECT_EQ (rig.instrument.getDataPacketsReceived(), 4) << (int) fault;
        EXPECT_FALSE (rig.instrument.isUploadComplete());
    }
}

// Acknowledgements are made by hand, one at a time, so each reply of the updater can be tied to
// the answer that caused it. Each block starts a new upload, whose start message still awaits its
// answer.
TEST (FirmwareUpload, ReplyToEachAcknowledgement)
{
    const ScopedAckTimeout timeout (300);

    // Takes the length byte and the packed bytes separately, so that a frame can declare a length
    // that its content does not match.
    auto withLength = [] (int counter, int length, std::vector<unsigned char> packed)
    {
        std::vector<unsigned char> frame { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, (unsigned char) counter,
                                           (unsigned char) length, 0x04 };
        frame.insert (frame.end(), packed.begin(), packed.end());
        frame.push_back (0xf7);
        return juce::MidiMessage (frame.data(), (int) frame.size(), 0.0);
    };

    // Payload length 0 is accepted: packet 1 goes out.
    {
        // 60 bytes make three packets, so an accepted start has a data packet to bring out.
        ManualRig rig (60);
        ASSERT_TRUE (rig.start());
        const auto next = rig.answer (withLength (0, 0, {}));
        EXPECT_EQ (next.getRawData()[8], 0x03);
        EXPECT_EQ (next.getRawData()[6], 1);
    }
    // A packed length that does not fit byte 7 reads as status 00: accepted.
    {
        ManualRig rig (60);
        ASSERT_TRUE (rig.start());
        const auto next = rig.answer (withLength (0, 1, { 0x7f, 0x7f, 0x7f }));
        EXPECT_EQ (next.getRawData()[8], 0x03);
    }
    // Status FD is accepted; FE and FF send the start message again with counter 0.
    {
        ManualRig rig (60);
        ASSERT_TRUE (rig.start());
        // The start message is already out when StartUpdate returns, so it can be read without
        // waiting.
        const auto start = bytesOf (rig.output.sent().front());
        EXPECT_EQ (bytesOf (rig.answer (ackFrame (0, 0xfe))), start);
        EXPECT_EQ (bytesOf (rig.answer (ackFrame (0, 0xff))), start);
        // The counter is still 0 after two rejections, since the start message was repeated and
        // not replaced.
        const auto first = rig.answer (ackFrame (0, 0xfd));
        EXPECT_EQ (first.getRawData()[6], 1);

        // A rejected data packet: the same bytes, the progress unchanged.
        const auto progress = rig.updater.GetProgression();
        // One of three packets sent.
        EXPECT_NEAR (progress, 1.0 / 3.0, 1e-12);
        EXPECT_EQ (bytesOf (rig.answer (ackFrame (1, 0xfe))), bytesOf (first));
        EXPECT_EQ (rig.updater.GetProgression(), progress);
    }

    struct Ignored
    {
        const char* name;
        juce::MidiMessage ack;
    };
    // One buffer for two cases: all 49 bytes, and the first 8, which end just before byte 8 where
    // the command stands.
    std::vector<unsigned char> longFrame (49, 0x00);
    longFrame[0] = 0xf0;
    longFrame[6] = 0x00;
    longFrame[8] = 0x04;
    longFrame[48] = 0xf7;
    // The start message awaits counter 0, so 5 answers something else. A payload of 29 bytes is
    // one more than a packet can hold.
    const Ignored cases[] = {
        { "wrong counter, status 00", ackFrame (5, 0x00) },
        { "status 42", ackFrame (0, 0x42) },
        { "declared payload of 29 bytes", withLength (0, 29, std::vector<unsigned char> (33, 0)) },
        { "longer than a frame", juce::MidiMessage (longFrame.data(), 49, 0.0) },
        { "too short for byte 8", juce::MidiMessage (longFrame.data(), 8, 0.0) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case, because ignored lets the upload run into its time-out.
        ManualRig rig (60);
        ASSERT_TRUE (rig.start());
        rig.ignored (c.ack);
    }
}

TEST (FirmwareUpload, StartUpdateDuringAnUploadReturnsFalseAndSendsNothing)
{
    ManualRig rig (60);
    // An updater that has not started anything reports 1, and starting sets it to 0.
    EXPECT_EQ (rig.updater.GetProgression(), 1.0);
    ASSERT_TRUE (rig.start());
    EXPECT_EQ (rig.updater.GetProgression(), 0.0);

    // A usable stream of its own, so the running upload is the one reason left for the refusal.
    juce::MemoryInputStream other (rig.image, false);
    EXPECT_FALSE (rig.updater.StartUpdate (&rig.output, &other));
    EXPECT_EQ (rig.output.count(), 1u);

    // Given up by hand: the worker is gone when abandon returns.
    rig.updater.abandon();
    EXPECT_FALSE (rig.updater.IsUpdating());
    EXPECT_FALSE (rig.updater.HasCompleted());
    // Back to 1 although the upload failed. Success has to be read from HasCompleted, not from the
    // progress.
    EXPECT_EQ (rig.updater.GetProgression(), 1.0);
}

TEST (FirmwareUpload, EndOfUpdateEndsTheWorkerWithoutAnAnswer)
{
    // A single packet, so the second acknowledgement already brings the end message.
    ManualRig rig (28);
    ASSERT_TRUE (rig.start());
    rig.answer (ackFrame (0, 0x00));
    // Reached before the end message has gone out.
    EXPECT_EQ (rig.updater.GetProgression(), 1.0);
    const auto end = rig.answer (ackFrame (1, 0x00));
    EXPECT_EQ (bytesOf (end), (std::vector<unsigned char> { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x02, 0x00, 0x02, 0xf7 }));
    // The end message is left unanswered on purpose; the worker must finish as completed all the
    // same.
    ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }));
    EXPECT_TRUE (rig.updater.HasCompleted());
}

TEST (FirmwareUpload, RebootMessageCarriesCounterZero)
{
    RecordingOutput output;
    // A value that would show in byte 6 if the reboot message took its counter from this shared
    // one.
    SysexBuilder::static_request_counter = 77;
    LPC23XXUpdater updater;
    updater.Reboot (&output);
    ASSERT_EQ (output.count(), 1u);
    EXPECT_EQ (bytesOf (output.sent()[0]),
               (std::vector<unsigned char> { 0xf0, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x00, 0x00, 0x00, 0xf7 }));
}

// The port fails at the start, in the middle and at the end of an upload. Each time the upload
// must stop by itself, with exactly the messages before the failure delivered.
TEST (FirmwareUpload, AMessageThatCannotBeSentEndsTheUploadAtOnceAndNeverComplete)
{
    // An image of three packets: the start message, the packets, the end (sends 0 to 4).
    // The instrument's port goes before one of them; the acknowledgement time-out is far
    // longer than the test's patience, so only the failed send itself can end the upload.
    const ScopedAckTimeout patient (600000);
    const auto image = makeImage (3 * LPC23XXUpdater::packetSize);
    // Send 0 is the start message, 2 is data packet 2 and 4 is the end message.
    for (const int failingSend : { 0, 2, 4 })
    {
        SCOPED_TRACE (failingSend);
        LoaderRig rig;
        rig.service.failSendsAfter (rig.instrument.getDeviceId(), failingSend);

        juce::MemoryInputStream stream (image, false);
        // True even when the start message itself cannot go out; the failure shows afterwards, in
        // HasCompleted.
        ASSERT_TRUE (rig.updater.StartUpdate (rig.output.get(), &stream));
        ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }, 30000)) << "the upload still waits";
        EXPECT_FALSE (rig.updater.HasCompleted());
        // The instrument takes its messages in its own time, so they are counted once it has
        // caught up.
        EXPECT_TRUE (rig.instrument.waitUntilMessagesTaken (10000));
        // failSendsAfter lets that many messages through, so with 2 the start and packet 1 arrive.
        EXPECT_EQ (rig.instrument.getReceived().size(), (size_t) failingSend);
        EXPECT_FALSE (rig.instrument.isUploadComplete());
    }
}

TEST (FirmwareUpload, ARebootMessageThatCannotBeSentIsSaidSo)
{
    // A static setting that holds for every updater in the program, so it is put back to 0 at the
    // end.
    LPC23XXUpdater::setRebootWaitMs (2000);
    LoaderRig rig;
    // With 0 the very first message fails.
    rig.service.failSendsAfter (rig.instrument.getDeviceId(), 0);
    EXPECT_FALSE (rig.updater.Reboot (rig.output.get()));
    EXPECT_TRUE (rig.instrument.getReceived().empty());

    RecordingOutput working;
    // The same updater with a working port: the earlier failure must not stick.
    EXPECT_TRUE (rig.updater.Reboot (&working));
    LPC23XXUpdater::setRebootWaitMs (0);
}

TEST (FirmwareUpload, AGivenUpUploadSaysWhyAndWhere)
{
    // Each way an upload is given up, with the message it stopped at and the words a
    // program shows for it. Image of 3 packets: the start is message 0, packets 1 to 3.
    const ScopedAckTimeout timeout (300);
    using Cause = LPC23XXUpdater::Failure::Cause;

    struct Case
    {
        const char* name;
        // Called with the upload started and its start message unanswered; it has to bring the
        // upload to its end or leave it to the time-out.
        std::function<void (ManualRig&)> act;
        Cause cause;
        // The message the upload stopped at, 0 being the start.
        juce::int64 packet;
        // How many answers in a row led to the failure; 0 where none came.
        int times;
        juce::uint8 status;
        // A part of the description, not the whole of it.
        const char* words;
    };
    const Case cases[] = {
        { "packet 1 refused 16 times",
          [] (ManualRig& rig)
          {
              rig.answer (ackFrame (0, 0x00));
              // Fifteen rejections, each followed by the packet going out again, which answer
              // waits for.
              for (int i = 1; i < LPC23XXUpdater::maxRejectionsInARow; ++i)
                  rig.answer (ackFrame (1, 0xfe));
              // The sixteenth rejection brings no further message, so it is given directly; answer
              // would wait for one in vain.
              rig.updater.AckReceived (ackFrame (1, 0xfe));
          },
          Cause::rejected, 1, 16, 0xfe, "refused packet 1 of 3 16 times in a row (status FE)" },
        { "the start refused 16 times",
          [] (ManualRig& rig)
          {
              // The start message follows the same limit as a data packet, with counter 0
              // throughout.
              for (int i = 1; i < LPC23XXUpdater::maxRejectionsInARow; ++i)
                  rig.answer (ackFrame (0, 0xff));
              rig.updater.AckReceived (ackFrame (0, 0xff));
          },
          Cause::rejected, 0, 16, 0xff, "refused the start of the update 16 times in a row (status FF)" },
        { "an unknown status, then silence",
          [] (ManualRig& rig)
          {
              rig.answer (ackFrame (0, 0x00));
              rig.answer (ackFrame (1, 0x00));
              // The unknown status does not end the upload at once. The time-out does, and the
              // cause must then name the status rather than the silence.
              rig.updater.AckReceived (ackFrame (2, 0x42));
          },
          Cause::unknownStatus, 2, 1, 0x42, "answered packet 2 of 3 with status 42, which this program does not know" },
        { "silence after packet 3",
          [] (ManualRig& rig)
          {
              // Three acknowledgements, for the start and packets 1 and 2, bring out packet 3,
              // which is left without an answer.
              rig.answer (ackFrame (0, 0x00));
              rig.answer (ackFrame (1, 0x00));
              rig.answer (ackFrame (2, 0x00));
          },
          Cause::noAnswer, 3, 0, 0, "gave no answer after packet 3 of 3" },
        { "cancelled", [] (ManualRig& rig) { rig.updater.abandon(); }, Cause::abandoned, 0, 0, 0,
          "stopped at the start of the update" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ManualRig rig (3 * LPC23XXUpdater::packetSize);
        ASSERT_TRUE (rig.start());
        c.act (rig);
        // For the silent cases this lasts until the time-out.
        ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }));
        EXPECT_FALSE (rig.updater.HasCompleted());

        const auto failure = rig.updater.GetFailure();
        EXPECT_EQ (failure.cause, c.cause);
        EXPECT_EQ (failure.packet, c.packet);
        // The total is known even where the start was not accepted.
        EXPECT_EQ (failure.packets, 3);
        EXPECT_EQ (failure.times, c.times);
        EXPECT_EQ (failure.status, c.status);
        EXPECT_TRUE (HWUpdater::describe (failure).cause.contains (c.words)) << HWUpdater::describe (failure).cause;
    }

    // The instrument gone at packet 2, and a file that ends at packet 3.
    {
        LoaderRig rig;
        // The start and packet 1 go through, and packet 2 is the first to fail.
        rig.service.failSendsAfter (rig.instrument.getDeviceId(), 2);
        const auto image = makeImage (3 * LPC23XXUpdater::packetSize);
        juce::MemoryInputStream stream (image, false);
        ASSERT_TRUE (rig.updater.StartUpdate (rig.output.get(), &stream));
        ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }));
        EXPECT_EQ (rig.updater.GetFailure().cause, Cause::portGone);
        EXPECT_EQ (rig.updater.GetFailure().packet, 2);
    }
    {
        LoaderRig rig;
        const auto image = makeImage (100);
        // 100 of 140 declared bytes: packets 1 to 3 take 84, and packet 4 finds 16 where it needs
        // 28, so the failure names packet 4, which was never sent.
        UnevenStream stream (image, 140, 100);
        ASSERT_TRUE (rig.updater.StartUpdate (rig.output.get(), &stream));
        ASSERT_TRUE (waitUntil ([&] { return ! rig.updater.IsUpdating(); }));
        EXPECT_EQ (rig.updater.GetFailure().cause, Cause::imageShort);
        EXPECT_EQ (rig.updater.GetFailure().packet, 4);
    }

    // A completed upload has nothing to say.
    {
        LoaderRig rig;
        ASSERT_TRUE (rig.upload (makeImage (60)));
        EXPECT_EQ (rig.updater.GetFailure().cause, Cause::none);
    }
}
