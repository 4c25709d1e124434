// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The firmware file tool, zfw, apart from its process:

        zfw pack IMAGE OUT [SEPARATOR]   encipher IMAGE into the firmware file OUT
        zfw unpack FILE OUT              write the payload of the firmware file FILE to OUT
        zfw check FILE                   print the payload's size and CRC-32

    It uses the build's firmware key and starting position, as the program does.
    Every failure is one line on err and a non-zero result; no command writes to
    the file it reads, and nothing is written when a command fails.
*/
class ZfwCommand final
{
public:
    enum Status
    {
        ok = 0,
        failed = 1,   // unreadable input, invalid container, unwritable output
        usage = 2     // bad arguments
    };

    /** Runs the command given by args (without the program name). */
    static int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

    /** The CRC-32 (IEEE 802.3) that check prints. */
    static juce::uint32 crc32 (const void* data, size_t size) noexcept;

private:
    ZfwCommand() = delete;
};
