// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareKey.h"

#ifndef ZELPHORAN_FIRMWARE_KEY
 #error "ZELPHORAN_FIRMWARE_KEY must be set by the build"
#endif
#ifndef ZELPHORAN_CIPHER_START
 #error "ZELPHORAN_CIPHER_START must be set by the build"
#endif

// Hands out the two values the build passes in as macros; if either is not defined, compilation
// stops.
juce::String FirmwareKey::getKey()
{
    return ZELPHORAN_FIRMWARE_KEY;
}

int FirmwareKey::getCipherStart() noexcept
{
    return ZELPHORAN_CIPHER_START;
}
