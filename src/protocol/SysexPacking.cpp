// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysexPacking.h"

extern "C" int SysexDataDebiteur (const unsigned char* in, int inLength,
                                  unsigned char* out, int* outLength, unsigned char* checksum)
{
    // The count handed back is kept in 8 bits, as the instrument keeps it: a packed
    // size it cannot hold (over 255 bytes, that is over 217 input bytes) is refused
    // rather than reported wrong.
    if (inLength < 0 || inLength > sysexMaxPackableLength || outLength == nullptr
        || *outLength < sysexPackedSize (inLength))
        return -1;

    unsigned int sum = 0;
    unsigned char written = 0; // counted in 8 bits, as the instrument does
    int offset = 0;            // where the next block goes

    for (int group = 0; group < inLength; group += 7)
    {
        unsigned char* block = out + offset;
        for (int i = 0; i < 8; ++i)
            block[i] = 0;

        for (int i = 0; i < 7 && group + i < inLength; ++i)
        {
            const unsigned char b = in[group + i];
            block[i] = (unsigned char) (b >> 1);
            block[7] = (unsigned char) (block[7] | ((b & 1u) << i));
            sum += b;
        }

        written = (unsigned char) (written + 8);
        offset += 8;
    }

    *outLength = written;
    if (checksum != nullptr)
        *checksum = (unsigned char) (sum & 0x7f);
    return 0;
}

extern "C" int SysexDataRebiteur (const unsigned char* packed, int unpackedLength, int packedLength,
                                  unsigned char* out, unsigned char expectedChecksum)
{
    if (unpackedLength < 0 || packedLength < 0 || packedLength != sysexPackedSize (unpackedLength))
        return -1;

    unsigned int sum = 0;
    int produced = 0;

    for (int block = 0; produced < unpackedLength; block += 8)
    {
        for (int i = 0; i < 7 && produced < unpackedLength; ++i)
        {
            const auto b = (unsigned char) ((packed[block + i] << 1) | ((packed[block + 7] >> i) & 1u));
            out[produced++] = b;
            sum += b;
        }
    }

    return (sum & 0x7f) == expectedChecksum ? 0 : -3;
}
