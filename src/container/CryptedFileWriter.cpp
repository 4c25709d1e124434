// SPDX-License-Identifier: GPL-3.0-or-later
#include "CryptedFileWriter.h"

#include "FirmwareKey.h"
#include "LPC23XXCrypter.h"

#include <cstring>

// Lays out the key, the separator and the payload in clear in one block, then runs the XOR cipher
// over all of it, header included. A reader that deciphers with the same key and starting position
// finds the key at the front again, which is what CryptedFile checks. encipherFirmware passes the
// build's key and position.
juce::MemoryBlock CryptedFileWriter::encipher (const juce::String& key, int startPosition,
                                               const void* payload, size_t payloadSize,
                                               juce::uint8 separator)
{
    const auto utf8 = key.toRawUTF8();
    const auto keyLength = std::strlen (utf8);

    juce::MemoryBlock image (keyLength + 1 + payloadSize);
    auto* bytes = static_cast<unsigned char*> (image.getData());
    std::memcpy (bytes, utf8, keyLength);
    bytes[keyLength] = separator;
    if (payloadSize > 0)
        std::memcpy (bytes + keyLength + 1, payload, payloadSize);

    // The crypter takes a pointer to non-const bytes, so it is given a writable copy.
    juce::HeapBlock<unsigned char> keyCopy (keyLength + 1, true);
    std::memcpy (keyCopy.get(), utf8, keyLength);
    LPC23XXCrypter crypter (keyCopy.get(), (int) keyLength, startPosition);

    // Enciphered in steps, so that an image beyond the int range is still covered.
    for (size_t done = 0; done < image.getSize();)
    {
        // The crypter keeps its key position between calls, so the steps join without a seam.
        const auto step = (int) juce::jmin ((size_t) (1 << 30), image.getSize() - done);
        crypter.uncypherData (bytes + done, step);
        done += (size_t) step;
    }

    return image;
}

juce::MemoryBlock CryptedFileWriter::encipherFirmware (const void* payload, size_t payloadSize,
                                                       juce::uint8 separator)
{
    return encipher (FirmwareKey::getKey(), FirmwareKey::getCipherStart(), payload, payloadSize, separator);
}
