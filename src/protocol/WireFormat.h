// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The bytes of the instrument's wire, named once: the MIDI Identity Request and
    Reply with the Zelphoran's codes in them, the header of every frame of its own
    command set, the firmware loader's commands and statuses, and how long the
    instrument may keep still before it counts as silent. The builder, the readers,
    the updater, the simulated instrument and the tool all take their numbers from
    here; a new command or status is added here first.

        identity request:  F0 7E <device> 06 01 F7
        identity reply:    F0 7E <device> 06 02 <manufacturer 00 20 6B> <family 04 00>
                           <member 01 01 | 01 03> <version a b c d> F7
        frame:             F0 00 20 6B 04 01 <counter> <length> <command> <payload> F7
*/
namespace WireFormat
{
    //==============================================================================
    /** Start and end of every System Exclusive message. */
    constexpr unsigned char sysexStart = 0xf0;
    constexpr unsigned char sysexEnd = 0xf7;

    /** Universal Non-Real-Time SysEx: byte 1 of both identity messages. */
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

    //==============================================================================
    /** Byte 4 of every frame this system builds. */
    constexpr unsigned char frameByte4 = 0x04;
    /** The header value, byte 5, of every frame this system builds. */
    constexpr unsigned char headerValue = 0x01;

    /** Where a frame keeps its parts, counted from the leading F0. */
    constexpr int counterPosition = 6;
    constexpr int lengthPosition = 7;
    constexpr int commandPosition = 8;
    /** The first payload byte of a plain frame; the checksum of a packed one. */
    constexpr int payloadPosition = 9;
    constexpr int checksumPosition = 9;
    constexpr int packedPosition = 10;

    /** A frame's length with no payload: plain (header, command, F7) and packed (one
        checksum byte more). */
    constexpr int plainFrameOverhead = 10;
    constexpr int packedFrameOverhead = 11;

    /** The request counter runs from 00 to 7F, then starts again. */
    constexpr int requestCounterRange = 128;

    //==============================================================================
    /** The firmware loader's commands (frame byte 8). The reboot message is sent to the
        running firmware, which then restarts into its loader. */
    namespace Loader
    {
        constexpr unsigned char reboot = 0x00;
        constexpr unsigned char start = 0x01;
        constexpr unsigned char end = 0x02;
        constexpr unsigned char data = 0x03;
        constexpr unsigned char acknowledge = 0x04;

        /** The status an acknowledgement carries (its first decoded payload byte). An
            acknowledgement without payload counts as acceptedEmpty. */
        constexpr unsigned char accepted = 0x00;
        constexpr unsigned char acceptedEmpty = 0xfd;
        constexpr unsigned char rejected = 0xfe;
        constexpr unsigned char rejectedToo = 0xff;
    }

    //==============================================================================
    /** The instrument sends Active Sensing about every 100 ms. The editor counts it as
        gone after editorSilenceMs without one; the tool's monitor, which only tells
        when the flow starts and stops, waits monitorSilenceMs. */
    constexpr juce::uint32 activeSensingIntervalMs = 100;
    constexpr juce::uint32 editorSilenceMs = 300;
    constexpr juce::uint32 monitorSilenceMs = 1000;

    //==============================================================================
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

    /** Bytes 1 to 5 are those of every frame this system builds: 00 20 6B 04 01. */
    inline bool hasFrameHeader (const juce::uint8* data, int size)
    {
        return size >= 6 && startsWithManufacturer (data, size) && data[4] == frameByte4 && data[5] == headerValue;
    }
}
