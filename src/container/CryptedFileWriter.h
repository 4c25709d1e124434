// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Makes the bytes of a container file: the key, a separator byte and the payload,
    enciphered from the given starting position. The reverse of CryptedFile.
*/
class CryptedFileWriter final
{
public:
    static juce::MemoryBlock encipher (const juce::String& key, int startPosition,
                                       const void* payload, size_t payloadSize,
                                       juce::uint8 separator);

    /** With the build's firmware key and starting position. */
    static juce::MemoryBlock encipherFirmware (const void* payload, size_t payloadSize,
                                               juce::uint8 separator);

private:
    CryptedFileWriter() = delete;
};
