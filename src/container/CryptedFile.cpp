// SPDX-License-Identifier: GPL-3.0-or-later
#include "CryptedFile.h"

#include "LPC23XXCrypter.h"
#include "platform/DesktopServices.h"

#include <cstring>
#include <limits>

CryptedFile::CryptedFile (juce::String const& path, juce::String const& key)
    : mFile (path)
{
    const auto utf8 = key.toRawUTF8();
    mKeyLength = (int) std::strlen (utf8);
    mKey.calloc ((size_t) mKeyLength + 1);
    std::memcpy (mKey.get(), utf8, (size_t) mKeyLength);

    open();
}

CryptedFile::~CryptedFile()
{
    mStream.reset();
    mPayload.free();
    mKey.free();
}

juce::MemoryInputStream* CryptedFile::getCryptedInputStream()
{
    if (mPayload == nullptr)
        return nullptr;

    if (mStream == nullptr)
        mStream = std::make_unique<juce::MemoryInputStream> (mPayload.get() + mPayloadStart, mPayloadSize, false);

    return mStream.get();
}

void CryptedFile::fail (Problem problem, const juce::String& title, const juce::String& message)
{
    mProblem = problem;
    DesktopServices::current().showMessageBox (MessageIcon::warning, title, message);
}

void CryptedFile::open()
{
    if (! mFile.existsAsFile())
    {
        // Something else by that name (a folder) cannot be read and must not be replaced.
        if (mFile.exists() || mFile.create().failed())
            fail (Problem::unreadable, "Loading error", "Unable to open the data file.");
        mProblem = Problem::unreadable;   // an empty file made in its place holds nothing either
        return;
    }

    juce::FileInputStream in (mFile);
    if (! in.openedOk())
    {
        mReadError = in.getStatus().getErrorMessage().trim().trimCharactersAtEnd (".");
        fail (Problem::unreadable, "Loading error", "Unable to open the data file.");
        return;
    }

    // The stream reads in int-sized steps; a file beyond that cannot be a firmware image.
    const auto size = in.getTotalLength();
    juce::HeapBlock<unsigned char> buffer;
    if (size >= 0 && size <= (juce::int64) std::numeric_limits<int>::max())
        buffer.malloc ((size_t) juce::jmax ((juce::int64) 1, size));

    if (buffer == nullptr)
    {
        fail (Problem::tooLarge, "Loading error", "Unable to allocate memory for this data file.");
        return;
    }

    const auto length = (int) size;
    if (in.read (buffer.get(), length) != length)
    {
        // A file that changed under us: deciphering what was not read would check garbage.
        fail (Problem::unreadable, "Loading error", "Unable to open the data file.");
        return;
    }

    LPC23XXCrypter crypter (reinterpret_cast<unsigned char*> (mKey.get()), mKeyLength);
    crypter.uncypherData (buffer.get(), length);

    // A file too short for the header and separator cannot be one of ours, and the
    // comparison must not read beyond what the file held. One with nothing after the
    // separator is refused too: an empty image sent to the loader would leave the
    // instrument without firmware.
    if (length <= mKeyLength + 1 || std::memcmp (buffer.get(), mKey.get(), (size_t) mKeyLength) != 0)
    {
        buffer.free();
        fail (Problem::notFirmware, "Checking error", "This file is not an kesmond crypted firmware file.");
        return;
    }

    // The deciphered buffer is kept and read in place: a copy of the payload would
    // need the file's size a second time, and may be what no longer fits.
    mPayloadStart = (size_t) mKeyLength + 1;
    mPayloadSize = (size_t) length - mPayloadStart;
    mPayload.swapWith (buffer);
}
