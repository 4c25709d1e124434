// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtocolBytes.h"
#include "RecordingOutput.h"
#include "protocol/HWDetectorMidiCallback.h"

#include <gtest/gtest.h>

using namespace ProtocolBytes;

namespace
{
// Checks how HWDetector asks for an instrument's identity and how its MidiCallback judges what
// comes back, with no device attached. Messages are passed straight to the callback, and the
// results are read from its atomics, from the console line it prints and from the software
// revision kept in HWDetector. The codes looked for and the revision are shared static state, so
// the tests that use a callback set the former and clear the latter first. DummyInput only
// supplies a source port whose address can be compared.
class DummyInput final : public MidiInputPort
{
public:
    void start() override {}
    void stop() override {}
    juce::String getName() const override { return "dummy"; }
};

// Sets the codes that bytes 8 to 11 of a reply are held against: family 04 00, member 01 01. They
// are static, so a test that needs them calls this itself and does not depend on which test ran
// before.
void lookForNormalFirmware()
{
    HWDetector::setLookedAfterFamily (0x04, 0x00);
    HWDetector::setLookedAfterMember (0x01, 0x01);
}

struct Version
{
    unsigned char a = 0, b = 0, c = 0, d = 0;
};

Version version()
{
    Version v;
    HWDetector::getSoftwareRev (v.a, v.b, v.c, v.d);
    return v;
}

// Without this, a revision stored by an earlier reply could pass for a new one, and the rows that
// expect nothing to be stored would fail.
void clearVersion()
{
    HWDetector::mSoftRev1 = HWDetector::mSoftRev2 = HWDetector::mSoftRev3 = HWDetector::mSoftRev4 = 0;
}
} // namespace

TEST (ProtocolDetector, IdentityRequestBytes)
{
    RecordingOutput output;
    HWDetector::sendIdRequest (&output);
    ASSERT_EQ (output.count(), 1u);
    // The third byte, 0x7f, is the device ID that addresses every device, so the request works
    // before the instrument's own ID is known.
    EXPECT_EQ (of (output.sent()[0]), (Bytes { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }));
}

TEST (ProtocolDetector, CallbackTakesTheInstrumentsReplyWithItsVersion)
{
    lookForNormalFirmware();
    clearVersion();
    HWDetector::MidiCallback callback;
    DummyInput input;

    // The callback prints while it handles the message, so the capture has to start before the
    // call.
    testing::internal::CaptureStdout();
    callback.handleIncomingMidiMessage (&input, message ({ 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04,
                                                           0x00, 0x01, 0x01, 0x01, 0x00, 0x02, 0x01, 0xf7 }));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Device family member2 : 1 !\n");

    EXPECT_TRUE (callback.mAnswered.load());
    EXPECT_EQ (callback.mReplyDeviceId.load(), 0x01);
    EXPECT_EQ (callback.mReplySource.load(), &input);
    const auto v = version();
    // These are bytes 12 to 15 of the reply, in the order they were sent.
    EXPECT_EQ ((Bytes { v.a, v.b, v.c, v.d }), (Bytes { 1, 0, 2, 1 }));

    // Taken once: a second reply for the same request changes nothing.
    callback.handleIncomingMidiMessage (nullptr, message (identityReply (0x7f, 0x01, 0x01, { 9, 9, 9, 9 })));
    // The second reply has device ID 0x7f, revision 9 9 9 9 and no source, so anything taken from
    // it would show here.
    EXPECT_EQ (callback.mReplyDeviceId.load(), 0x01);
    EXPECT_EQ (version().a, 1);
}

TEST (ProtocolDetector, CallbackJudgesEachMessage)
{
    // An ignored message leaves mAnswered false. A refused one sets it but leaves the device ID,
    // source and revision untouched, and an accepted one fills them all.
    enum Outcome { ignored, accepted, refused };
    struct Case
    {
        const char* name;
        Bytes bytes;
        Outcome outcome;
        // Compared only in accepted rows; the 0 in refused rows just fills the place before the
        // printed text.
        unsigned char deviceId = 0;
        const char* printed = "";   // the console line, when byte 11 is there to print
    };

    const char* const member1 = "Device family member2 : 1 !\n";
    // A cut reply is refused if a byte before the cut already shows another maker, family or
    // member, and ignored if all of them match so far. Family 04 01 followed by F7 is refused,
    // while 04 00 01 01 followed by F7 is ignored, because only the revision is lacking.
    const Case cases[] = {
        { "device ID 7F", identityReply (0x7f), accepted, 0x7f, member1 },
        { "device ID 05 (judged by the search loop)", identityReply (0x05), accepted, 0x05, member1 },
        { "member code 01 03", identityReply (0x01, 0x01, 0x03), refused, 0, "Device family member2 : 3 !\n" },
        { "family 04 01", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x01, 0x01, 0x01, 1, 0, 2, 1, 0xf7 }, refused, 0, member1 },
        { "another maker", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x21, 0x6b, 0x04, 0x00, 0x01, 0x01, 1, 0, 2, 1, 0xf7 }, refused, 0, member1 },
        { "one-byte maker ID, 15 bytes", { 0xf0, 0x7e, 0x7f, 0x06, 0x02, 0x47, 0x31, 0x00, 0x19, 0x00, 0x01, 0x00, 0x02, 0x00, 0xf7 },
          refused, 0, "Device family member2 : 0 !\n" },
        { "one-byte maker ID, cut after it", { 0xf0, 0x7e, 0x7f, 0x06, 0x02, 0x47, 0xf7 }, refused },
        { "another family, cut before the member code", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x01, 0xf7 }, refused },
        { "another member, cut after its byte 11", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00, 0x01, 0x03, 0xf7 },
          refused, 0, "Device family member2 : 3 !\n" },
        { "a frame of our own (byte 4 is 04)", frame (0x05, { 0x03 }, 0x02), ignored },
        { "a Note On", { 0x90, 0x3c, 0x64 }, ignored },
        { "SysEx of four bytes", { 0xf0, 0x7e, 0x01, 0xf7 }, ignored },
        { "reply with no byte after 02", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0xf7 }, ignored },
        { "reply cut after our maker ID", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0xf7 }, ignored },
        { "reply cut after the member code", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00, 0x01, 0x01, 0xf7 }, ignored },
        { "reply one byte short", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0x00, 0x01, 0x01, 1, 0, 2, 0xf7 }, ignored },
        { "F7 inside the reply", { 0xf0, 0x7e, 0x01, 0x06, 0x02, 0x00, 0x20, 0x6b, 0x04, 0xf7, 0x01, 0x01, 1, 0, 2, 1, 0xf7 }, ignored },
    };

    lookForNormalFirmware();
    DummyInput input;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearVersion();
        // A callback takes only one reply, so a shared one would already be answered after the
        // first accepted row.
        HWDetector::MidiCallback callback;

        testing::internal::CaptureStdout();
        callback.handleIncomingMidiMessage (&input, message (c.bytes));
        const auto printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ (callback.mAnswered.load(), c.outcome != ignored);
        // Ignored rows expect no output even where byte 11 is present, as in the reply that is one
        // byte short.
        EXPECT_EQ (printed, c.printed);

        if (c.outcome == accepted)
        {
            EXPECT_EQ (callback.mReplyDeviceId.load(), c.deviceId);
            EXPECT_EQ (callback.mReplySource.load(), &input);
            EXPECT_EQ (version().c, 2);
        }
        else
        {
            // 0xff and a null source are what a callback holds until it accepts a reply. 0xff
            // cannot be mistaken for a real device ID, since SysEx data bytes end at 0x7f.
            EXPECT_EQ (callback.mReplyDeviceId.load(), 0xff);
            EXPECT_EQ (callback.mReplySource.load(), nullptr);
            EXPECT_EQ (version().c, 0);
        }
    }
}
