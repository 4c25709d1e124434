// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareTestSupport.h"
#include "firmware/FirmwareCheck.h"

#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

using Verdict = FirmwareCheck::Verdict;

// Writes each case's file into a scratch folder, runs FirmwareCheck::check on it and compares the
// verdict, a fragment of the message and mayGoOn(). Two sources can vouch for a file: the digest
// passed in for the shipped file, and a checksum file lying beside it. The table pins how they
// rank: a checksum file decides when there is one, otherwise the known digest does.
TEST (FirmwareCheck, AFileIsWholeOnlyWhenAKnownChecksumSaysSo)
{
    // A firmware file as shipped, and the same file cut to its first 1,000 bytes, as a
    // download stopped half-way leaves it.
    const auto shipped = FirmwareTest::makeImage (49190);
    const auto digest = juce::SHA256 (shipped).toHexString();
    const auto cut = juce::MemoryBlock (shipped.getData(), 1000);
    const auto cutDigest = juce::SHA256 (cut).toHexString();
    const juce::String shippedName = "Zelphoran_Firmware_Release_V1.0.2.1.zfw";

    struct Case
    {
        const char* name;
        juce::String fileName;
        const juce::MemoryBlock* content;
        juce::String checksumFile;   // its text, with NAME for the file's name; empty: none
        // Empty stands for no digest known; even the shipped name is then uncheckable, not
        // damaged.
        juce::String knownDigest;
        Verdict verdict;
        const char* words;
    };
    // The file's name matters only when the digest fails to match. The same 1,000 bytes with no
    // checksum file are damaged under the shipped name, which promises the known content, but
    // uncheckable as mine.zfw, which promises nothing. In a checksum file of several lines the one
    // with the file's name counts; a single line counts even under an old name.
    const Case cases[] = {
        { "the shipped file", shippedName, &shipped, {}, digest, Verdict::whole, "ships with this program" },
        { "the shipped file renamed", "copy.zfw", &shipped, {}, digest, Verdict::whole, "ships with this program" },
        { "the shipped file cut short", shippedName, &cut, {}, digest, Verdict::damaged,
          "is damaged or incomplete: its checksum does not match" },
        { "a file that matches its checksum file", "mine.zfw", &cut, cutDigest + "  NAME\n", digest, Verdict::whole,
          "matches its checksum in mine.zfw.sha256" },
        { "binary mode, upper case, a line for another file", "mine.zfw", &cut,
          "0123456789012345678901234567890123456789012345678901234567890123  other.zfw\n" + cutDigest.toUpperCase()
              + " *NAME\n",
          digest, Verdict::whole, "matches" },
        { "a checksum file of one line for a file renamed since", "mine.zfw", &cut, cutDigest + "  old-name.zfw\n", {},
          Verdict::whole, "matches" },
        { "cut short, its checksum file beside it", "mine.zfw", &cut, digest + "  NAME\n", digest, Verdict::damaged,
          "is damaged or incomplete: its checksum does not match mine.zfw.sha256" },
        { "the shipped name, another file, with a checksum file of its own", shippedName, &cut, cutDigest + "  NAME\n",
          digest, Verdict::whole, "matches" },
        { "a checksum file that holds none", "mine.zfw", &cut, "not a checksum\n", digest, Verdict::refused,
          "holds no SHA-256 in the format of sha256sum" },
        { "no checksum file", "mine.zfw", &cut, {}, digest, Verdict::uncheckable,
          "cannot be checked: there is no mine.zfw.sha256 beside it" },
        { "no checksum known at all, the shipped name", shippedName, &cut, {}, {}, Verdict::uncheckable,
          "cannot be checked" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case, so that no checksum file from an earlier one can decide the
        // verdict.
        const juce::TemporaryFile folderName;
        const auto folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithData (c.content->getData(), c.content->getSize()));
        // No file at all and a file without a digest are different cases: the first gives
        // uncheckable, the second refused.
        if (c.checksumFile.isNotEmpty())
        {
            ASSERT_TRUE (FirmwareCheck::checksumFileFor (file).replaceWithText (c.checksumFile.replace ("NAME", c.fileName)));
        }

        const auto result = FirmwareCheck::check (file, shippedName, c.knownDigest);
        EXPECT_EQ (result.verdict, c.verdict);
        EXPECT_TRUE (result.words.contains (c.words)) << result.words;
        // Uncheckable still lets the update go on; damaged and refused stop it.
        EXPECT_EQ (result.mayGoOn(), c.verdict == Verdict::whole || c.verdict == Verdict::uncheckable);
        // TemporaryFile's own clean-up does not remove a folder that still holds files.
        folder.deleteRecursively();
    }

    // A file that cannot be read is refused, not called whole.
    const auto missing = FirmwareCheck::check (juce::File::getCurrentWorkingDirectory().getChildFile ("no-such.zfw"),
                                               shippedName, digest);
    // Uncheckable would be wrong here, since mayGoOn() lets that verdict pass.
    EXPECT_EQ (missing.verdict, Verdict::refused);
    EXPECT_TRUE (missing.words.startsWith ("cannot be read")) << missing.words;
}
