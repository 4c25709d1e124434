// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FirmwareVersion.h"

#include <juce_core/juce_core.h>

/**
    What an incoming message says as an answer to the Identity Request: the checks
    every search shares, the editor's one port at a time and the tool's all at once.

    The bytes come from a MIDI port: only the ones before the message's F7 (or its
    end) are read.
*/
struct IdentityReply
{
    enum class Kind
    {
        notAReply,    // not an Identity Reply at all
        incomplete,   // agrees with the codes looked for as far as it goes, but stops before the version
        other,        // another maker, family or member: that port holds something else
        match         // the manufacturer, family and member looked for
    };

    Kind kind = Kind::notAReply;
    unsigned char deviceId = 0;
    FirmwareVersion version;
    /** Byte 11 (the second member byte), when the reply reaches it; -1 otherwise. */
    int memberByte2 = -1;

    /** Reads a message against the family and member codes looked for. */
    static IdentityReply read (const juce::uint8* data, int size, unsigned char family1, unsigned char family2,
                               unsigned char member1, unsigned char member2);
};
