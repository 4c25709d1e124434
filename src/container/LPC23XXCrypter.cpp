// SPDX-License-Identifier: GPL-3.0-or-later
#include "LPC23XXCrypter.h"

#include "FirmwareKey.h"

// Keeps its own copy of the key and an index into it, and XORs each data byte with the key byte at
// that index.
LPC23XXCrypter::LPC23XXCrypter (unsigned char* key, int keyLength)
    : LPC23XXCrypter (key, keyLength, FirmwareKey::getCipherStart())
{
}

LPC23XXCrypter::LPC23XXCrypter (unsigned char* key, int keyLength, int startPosition)
    : mKeyLength (juce::jmax (0, keyLength)),
      mPosition (0)
{
    mKey.assign ((size_t) mKeyLength, 0);

    for (int i = 0; i < mKeyLength && key != nullptr && key[i] != 0; ++i)
        mKey[(size_t) i] = key[i];

    // A remainder in C++ takes the sign of the dividend, so the length is added to bring negative
    // starts into range: -7 with length 5 gives -2, then 3.
    if (mKeyLength > 0)
        mPosition = ((startPosition % mKeyLength) + mKeyLength) % mKeyLength;
}

LPC23XXCrypter::~LPC23XXCrypter() = default;

void LPC23XXCrypter::uncypherData (unsigned char* data, int length) noexcept
{
    if (mKeyLength <= 0 || data == nullptr)
        return;

    for (int i = 0; i < length; ++i)
    {
        data[i] ^= mKey[(size_t) mPosition];

        if (++mPosition == mKeyLength)
            mPosition = 0;
    }
}
