// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    7-bit packing of SysEx payloads: every 7 bytes become a block of 8 data bytes
    whose eighth byte holds the low bits of the seven, plus a checksum (the sum of
    the unpacked bytes, modulo 128).
*/
extern "C"
{
    /** Packs inLength bytes into out. On entry *outLength is the room in out; on
        success it receives the packed count and *checksum the checksum, and the
        result is 0. Returns -1, writing nothing, when the room is too small or the
        input longer than sysexMaxPackableLength (its packed count would not fit the
        8-bit count kept). */
    int SysexDataDebiteur (const unsigned char* in, int inLength,
                           unsigned char* out, int* outLength, unsigned char* checksum);

    /** Unpacks packedLength bytes into unpackedLength bytes at out. Returns 0, -1 when
        packedLength is not 8 * ceil (unpackedLength / 7) (nothing written), or -3
        when the checksum of the unpacked bytes differs (the bytes are written). */
    int SysexDataRebiteur (const unsigned char* packed, int unpackedLength, int packedLength,
                           unsigned char* out, unsigned char expectedChecksum);
}

/** The packed size of a payload: 8 bytes for each started group of 7. Computed in
    64 bits: for lengths near INT_MAX the packed size is beyond the int range. */
constexpr long long sysexPackedSize (int unpackedLength) noexcept
{
    return unpackedLength <= 0 ? 0 : 8LL * (unpackedLength / 7 + (unpackedLength % 7 != 0 ? 1 : 0));
}

/** The longest input whose packed size (8 bytes per started group of 7) still fits
    the 8-bit packed count: 31 groups, 248 bytes. */
constexpr int sysexMaxPackableLength = 31 * 7;
