// SPDX-License-Identifier: GPL-3.0-or-later
// The enciphered firmware file, as the program reads it (CryptedFile) and as the
// firmware file tool reads it (zfw check, zfw unpack).
//
// Promises: a file is accepted exactly when it is longer than the key and its
// separator and its first bytes decipher to the key; the payload offered is the rest
// deciphered, byte for byte; a refused file is told of in one box and yields no
// stream; zfw says the same, prints the payload's size and CRC-32, and writes nothing
// for a file it refuses.

#include "FuzzCheck.h"
#include "container/CryptedFile.h"
#include "container/FirmwareKey.h"
#include "container/ZfwCommand.h"

#include <vector>

namespace
{
juce::File folder;

/** The container's cipher, written out again here: byte i XOR key[(P + i) mod L]. */
std::vector<juce::uint8> decipher (const uint8_t* data, size_t size)
{
    const auto key = FirmwareKey::getKey();
    const int length = key.length();
    std::vector<juce::uint8> plain (data, data + size);
    for (size_t i = 0; i < size; ++i)
        plain[i] ^= (juce::uint8) key[(int) (((size_t) FirmwareKey::getCipherStart() + i) % (size_t) length)];
    return plain;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    folder = juce::File::createTempFile ("zelphoran-fuzz");
    folder.createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = folder.getChildFile ("input.zfw");
    const auto out = folder.getChildFile ("payload.bin");
    out.deleteFile();
    // JUCE deletes a file replaced with no bytes; an empty file is an input too.
    FUZZ_CHECK (size == 0 ? file.deleteFile() && file.create().wasOk() : file.replaceWithData (data, size));

    const auto key = FirmwareKey::getKey();
    const auto keyLength = (size_t) key.length();
    const auto plain = decipher (data, size);
    const bool valid = size > keyLength + 1 && std::equal (plain.begin(), plain.begin() + (long) keyLength, key.toRawUTF8());
    const std::vector<juce::uint8> payload (valid ? plain.begin() + (long) keyLength + 1 : plain.end(), plain.end());

    {
        Fuzz::CountingBoxes boxes;
        CryptedFile container (file.getFullPathName(), key);
        auto* stream = container.getCryptedInputStream();

        FUZZ_CHECK ((stream != nullptr) == valid);
        FUZZ_CHECK (boxes.shown == (valid ? 0 : 1));
        if (stream != nullptr)
        {
            FUZZ_CHECK (stream->getTotalLength() == (juce::int64) payload.size());
            juce::MemoryBlock read;
            stream->readIntoMemoryBlock (read);
            FUZZ_CHECK (read.getSize() == payload.size() && std::equal (payload.begin(), payload.end(), (const juce::uint8*) read.getData()));
            FUZZ_CHECK (container.getCryptedInputStream() == stream);
        }
    }

    juce::MemoryOutputStream said, complaints;
    const int checked = ZfwCommand::run ({ "check", file.getFullPathName() }, said, complaints);
    FUZZ_CHECK (checked == (valid ? ZfwCommand::ok : ZfwCommand::failed));
    if (valid)
    {
        const auto line = "payload " + juce::String ((juce::int64) payload.size()) + " bytes, CRC-32 "
                        + juce::String::toHexString ((juce::int64) ZfwCommand::crc32 (payload.data(), payload.size())).paddedLeft ('0', 8) + "\n";
        FUZZ_CHECK (said.toString() == line && complaints.getDataSize() == 0);
    }
    else
    {
        FUZZ_CHECK (said.getDataSize() == 0 && complaints.toString().startsWith ("zfw: "));
    }

    juce::MemoryOutputStream quiet, unpackComplaints;
    const int unpacked = ZfwCommand::run ({ "unpack", file.getFullPathName(), out.getFullPathName() }, quiet, unpackComplaints);
    FUZZ_CHECK (unpacked == checked);
    FUZZ_CHECK (out.existsAsFile() == valid);
    if (valid)
    {
        juce::MemoryBlock written;
        FUZZ_CHECK (out.loadFileAsData (written));
        FUZZ_CHECK (written.getSize() == payload.size() && std::equal (payload.begin(), payload.end(), (const juce::uint8*) written.getData()));
    }
    // zfw never writes to the file it reads.
    juce::MemoryBlock after;
    FUZZ_CHECK (file.loadFileAsData (after) && after.getSize() == size && (size == 0 || std::memcmp (after.getData(), data, size) == 0));
    return 0;
}
