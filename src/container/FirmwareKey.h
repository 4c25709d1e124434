// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The firmware key and the cipher's starting position, as the build set them.

    The key is both the repeating cipher key of firmware files and the plain header
    that every deciphered firmware file begins with. The firmware files, the tool
    that makes them and the program must agree on both values, so they are build
    settings and are read only here.
*/
class FirmwareKey final
{
public:
    /** The 24-letter firmware key. */
    static juce::String getKey();

    /** The position in the key that enciphers a file's first byte. */
    static int getCipherStart() noexcept;

private:
    FirmwareKey() = delete;
};
