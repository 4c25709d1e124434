#pragma once

#include <juce_core/juce_core.h>

/**
    The bytes of the MIDI Identity Request and Reply, and the Zelphoran's own codes in
    them: the one home of these numbers for the searches, the simulated instrument and
    the tool's message decoder.

        request:  F0 7E <device> 06 01 F7
        reply:    F0 7E <device> 06 02 <manufacturer 00 20 6B> <family 04 00>
                  <member 01 01 | 01 03> <version a b c d> F7
*/
namespace IdentityCodes
{
    /** Universal Non-Real-Time SysEx: byte 1 of both messages. */
    constexpr unsigned char universalNonRealTime = 0x7e;
    /** The device ID that every device answers to (byte 2). */
    constexpr unsigned char allDevices = 0x7f;
    /** General Information (byte 3), then Identity Request or Identity Reply (byte 4). */
    constexpr unsigned char generalInformation = 0x06;
    constexpr unsigned char identityRequest = 0x01;
    constexpr unsigned char identityReply = 0x02;

    /** The maker's three-byte manufacturer ID: also the start of every frame of its own
        command set (F0 00 20 6B ...). */
    inline constexpr unsigned char manufacturer[3] = { 0x00, 0x20, 0x6b };

    /** The Zelphoran's family code. */
    constexpr unsigned char family1 = 0x04, family2 = 0x00;
    /** Its member code: 01 01 running its firmware, 01 03 in its firmware loader. */
    constexpr unsigned char member1 = 0x01;
    constexpr unsigned char firmwareMember2 = 0x01;
    constexpr unsigned char loaderMember2 = 0x03;

    /** F0 7E <any device> 06 01 as far as byte 4: an Identity Request. The caller has
        checked that the message is a SysEx. */
    inline bool isIdentityRequest (const juce::uint8* data, int size)
    {
        return size >= 6 && data[1] == universalNonRealTime && data[3] == generalInformation
            && data[4] == identityRequest;
    }

    /** F0 7E <any device> 06 02 as far as byte 4: an Identity Reply, whoever made it
        (its length is the caller's to check). The caller has checked that the message
        is a SysEx. */
    inline bool isIdentityReply (const juce::uint8* data, int size)
    {
        return size >= 5 && data[1] == universalNonRealTime && data[3] == generalInformation
            && data[4] == identityReply;
    }

    /** Bytes 1 to 3 are the manufacturer ID: a message in the maker's own command set. */
    inline bool startsWithManufacturer (const juce::uint8* data, int size)
    {
        return size >= 4 && data[1] == manufacturer[0] && data[2] == manufacturer[1] && data[3] == manufacturer[2];
    }
}
