// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The repeating-key XOR cipher of firmware files.

    Byte i of a stream is combined with key byte (P + i) mod L, where P is the
    starting position. The position carries over from one call to the next, so a
    buffer deciphered in several calls comes out as if deciphered in one. Enciphering
    and deciphering are the same operation.
*/
class LPC23XXCrypter final
{
public:
    /** Takes the zero-terminated key bytes and the key length; starts at the
        build's cipher starting position. */
    LPC23XXCrypter (unsigned char* key, int keyLength);

    /** The same with an explicit starting position, for the firmware file tool and
        for checking that files made from another position are refused. */
    LPC23XXCrypter (unsigned char* key, int keyLength, int startPosition);

    ~LPC23XXCrypter();

    /** XORs length bytes of data in place with the key stream. */
    void uncypherData (unsigned char* data, int length) noexcept;

private:
    // A key shorter than the length given leaves zero bytes after its end, so that
    // the cipher never reads outside its own copy.
    std::vector<unsigned char> mKey;
    int mKeyLength;
    int mPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LPC23XXCrypter)
};
