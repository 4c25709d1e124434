// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    An enciphered file container: the key as plain header, one separator byte, then
    the payload, all enciphered with the key (see LPC23XXCrypter).

    The constructor reads, deciphers and checks the whole file, telling the user of
    every failure in a message box; afterwards the payload, if the file was accepted,
    is offered as an input stream. A missing file is created empty, without a word:
    the caller then simply has nothing to read. A file with an empty payload is
    refused as not being a firmware file: there is nothing in it to install.
*/
class CryptedFile final
{
public:
    /** Opens the file at the full path with the key. */
    CryptedFile (juce::String const& path, juce::String const& key);

    ~CryptedFile();

    /** Why no file was accepted, for a program that words it its own way. */
    enum class Problem
    {
        none,
        unreadable,    // missing, a folder, or it could not be read
        tooLarge,      // more than the memory or the reader can take
        notFirmware    // not enciphered with our key, or nothing in it to install
    };

    Problem getProblem() const noexcept { return mProblem; }

    /** The system's words for why the file could not be opened ("Permission denied"),
        when that was the problem; empty otherwise. */
    const juce::String& getReadError() const noexcept { return mReadError; }

    /** The payload as a stream, or nullptr when no file was accepted. Every call
        returns the same stream, where the last reader left it; it belongs to the
        container. */
    juce::MemoryInputStream* getCryptedInputStream();

private:
    void open();
    void fail (Problem problem, const juce::String& title, const juce::String& message);

    juce::File mFile;
    // The whole deciphered file; the payload is the part after the header and the
    // separator. Allocated without throwing: a file too big for the memory gets its
    // message box instead. Null while no file was accepted.
    juce::HeapBlock<unsigned char> mPayload;
    size_t mPayloadStart = 0, mPayloadSize = 0;
    // Reads mPayload in place, so it is declared after it and destroyed first.
    std::unique_ptr<juce::MemoryInputStream> mStream;
    juce::HeapBlock<char> mKey;
    int mKeyLength = 0;
    Problem mProblem = Problem::none;
    juce::String mReadError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CryptedFile)
};
