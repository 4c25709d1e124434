// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareTestSupport.h"
#include "container/CryptedFileWriter.h"
#include "container/ZfwCommand.h"

#include <gtest/gtest.h>

namespace
{
// Runs the zfw command in-process through ZfwCommand::run and checks its status, its two output
// texts and the files it leaves behind. Each test works in a directory of its own, made in SetUp
// and deleted with its content in TearDown. Tests save their inputs there, run commands through
// zfw and load the results; an argument such as "@image.bin" stands for the full path of that file
// in the directory. Unpacking and checking need a container, so most tests pack one first.
class ZfwTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File dir;

    // TemporaryFile only supplies an unused path, which is made into a directory here. If that
    // fails, the assertion keeps the test body from running.
    void SetUp() override { ASSERT_TRUE ((dir = folder.getFile()).createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }

    struct Result
    {
        int status;
        juce::String out, err;
    };

    Result zfw (juce::StringArray args)
    {
        // The list was passed by value, so rewriting it in place leaves the caller's list as it
        // was, which the error messages of the table test print.
        for (auto& a : args)
            if (a.startsWith ("@"))
                a = dir.getChildFile (a.substring (1)).getFullPathName();

        juce::MemoryOutputStream out, err;
        const int status = ZfwCommand::run (args, out, err);
        return { status, out.toString(), err.toString() };
    }

    juce::File file (const char* name) { return dir.getChildFile (name); }

    juce::MemoryBlock load (const char* name)
    {
        juce::MemoryBlock block;
        file (name).loadFileAsData (block);
        return block;
    }

    void save (const char* name, const juce::MemoryBlock& content)
    {
        // replaceWithData deletes the file when given nothing.
        file (name).replaceWithData (content.getData(), content.getSize());
        // Puts back an empty file when the content was empty; a file that already exists is left
        // alone.
        file (name).create();
    }

    static bool isOneErrorLine (const Result& r)
    {
        // Trimming removes the final line break, so one that is still found means a second line.
        return r.status != 0 && r.err.startsWith ("zfw: ") && r.err.endsWith ("\n")
               && r.err.trimEnd().indexOfChar ('\n') < 0;
    }
};
} // namespace

TEST_F (ZfwTest, PackThenUnpackGivesTheImageBack)
{
    // Covers a single byte, a short image and a long one. The size also serves as the seed for the
    // image's content.
    for (size_t size : { (size_t) 1, (size_t) 28, (size_t) 50000 })
    {
        const auto image = FirmwareTest::makeImage (size, (juce::uint32) size);
        save ("image.bin", image);

        ASSERT_EQ (zfw ({ "pack", "@image.bin", "@fw.zfw", "0xA5" }).status, 0);
        // 24 header bytes, 1 separator byte and the payload: 26, 53 and 50025 bytes for the three
        // sizes.
        EXPECT_EQ (file ("fw.zfw").getSize(), (juce::int64) (24 + 1 + size));

        const auto r = zfw ({ "unpack", "@fw.zfw", "@back.bin" });
        ASSERT_EQ (r.status, 0) << r.err;
        EXPECT_EQ (load ("back.bin"), image);
    }
}

TEST_F (ZfwTest, SmallLiteralFileFixesTheLayout)
{
    // Key "KEY" from position 1: header = the key, separator 2A, payload "hi", and
    // file byte i = plain byte i XOR K[(1 + i) mod 3].
    const auto literal = CryptedFileWriter::encipher ("KEY", 1, "hi", 2, 0x2a);
    // The plain bytes K E Y 2A h i meet the key bytes E Y K E Y K. Byte 3, for example, is 2A XOR
    // K[4 mod 3], which is 2A XOR 45 = 6F.
    const unsigned char expected[] = { 0x4b ^ 0x45, 0x45 ^ 0x59, 0x59 ^ 0x4b, 0x2a ^ 0x45, 0x68 ^ 0x59, 0x69 ^ 0x4b };
    EXPECT_EQ (literal, juce::MemoryBlock (expected, sizeof (expected)));

    // The tool writes that layout with the build's key and starting position.
    save ("hi.bin", juce::MemoryBlock ("hi", 2));
    // 42 is 2A in decimal, so the separator equals the one given to encipherFirmware below, and
    // the argument is shown to accept decimal as well as hexadecimal.
    ASSERT_EQ (zfw ({ "pack", "@hi.bin", "@hi.zfw", "42" }).status, 0);
    EXPECT_EQ (load ("hi.zfw"), CryptedFileWriter::encipherFirmware ("hi", 2, 0x2a));

    const auto r = zfw ({ "check", "@hi.zfw" });
    EXPECT_EQ (r.status, 0);
    // toHexString drops leading zeros, while the tool prints eight digits, hence the padding.
    EXPECT_EQ (r.out, "payload 2 bytes, CRC-32 " + juce::String::toHexString ((juce::int64) ZfwCommand::crc32 ("hi", 2)).paddedLeft ('0', 8) + "\n");
}

TEST_F (ZfwTest, CheckPrintsSizeAndCrcAndRefusesADamagedFile)
{
    // The standard check value of CRC-32 for these nine digits, independent of the code under
    // test.
    EXPECT_EQ (ZfwCommand::crc32 ("123456789", 9), 0xcbf43926u);

    save ("image.bin", juce::MemoryBlock ("123456789", 9));
    // The separator is left out here, so pack must accept three arguments as well as four.
    ASSERT_EQ (zfw ({ "pack", "@image.bin", "@fw.zfw" }).status, 0);
    EXPECT_EQ (zfw ({ "check", "@fw.zfw" }).out, "payload 9 bytes, CRC-32 cbf43926\n");

    auto damaged = load ("fw.zfw");
    // Offset 3 lies within the 24 header bytes, so a single flipped bit there must be enough to
    // have the file refused.
    static_cast<char*> (damaged.getData())[3] ^= 0x01;
    save ("fw.zfw", damaged);

    const auto r = zfw ({ "check", "@fw.zfw" });
    EXPECT_TRUE (isOneErrorLine (r)) << r.err;
    EXPECT_TRUE (r.err.contains ("This file is not an kesmond crypted firmware file.")) << r.err;
    EXPECT_TRUE (r.out.isEmpty());
}

TEST_F (ZfwTest, BadArgumentsAndUnreadableFilesFailWithOneLine)
{
    save ("image.bin", juce::MemoryBlock ("abc", 3));
    ASSERT_EQ (zfw ({ "pack", "@image.bin", "@fw.zfw" }).status, 0);
    // An empty image, and a file of header and separator only made by other means:
    // there is no firmware in either.
    save ("empty.bin", juce::MemoryBlock());
    // Made with the writer directly, because pack itself refuses an empty image, as a case below
    // expects.
    save ("empty.zfw", CryptedFileWriter::encipherFirmware (nullptr, 0, 0));

    struct Case
    {
        juce::StringArray args;
        int status;
    };
    // The status tells mistakes visible in the arguments alone from failures that depend on the
    // files. 256 does not fit in a byte and 0x1g is no hexadecimal number, so both are usage
    // errors. Naming one file as input and output is a failure, and the input must survive it.
    const Case cases[] = {
        { {}, ZfwCommand::usage },
        { { "frobnicate" }, ZfwCommand::usage },
        { { "pack", "@image.bin" }, ZfwCommand::usage },
        { { "pack", "@image.bin", "@x.zfw", "256" }, ZfwCommand::usage },
        { { "pack", "@image.bin", "@x.zfw", "0x1g" }, ZfwCommand::usage },
        { { "unpack", "@fw.zfw" }, ZfwCommand::usage },
        { { "check" }, ZfwCommand::usage },
        { { "pack", "@missing.bin", "@x.zfw" }, ZfwCommand::failed },
        { { "unpack", "@missing.zfw", "@x.bin" }, ZfwCommand::failed },
        { { "check", "@missing.zfw" }, ZfwCommand::failed },
        { { "check", "@image.bin" }, ZfwCommand::failed },
        { { "pack", "@image.bin", "@image.bin" }, ZfwCommand::failed },
        { { "unpack", "@fw.zfw", "@fw.zfw" }, ZfwCommand::failed },
        { { "pack", "@empty.bin", "@x.zfw" }, ZfwCommand::failed },
        { { "check", "@empty.zfw" }, ZfwCommand::failed },
        { { "unpack", "@empty.zfw", "@x.bin" }, ZfwCommand::failed },
    };

    const auto imageBefore = load ("image.bin");
    const auto fileBefore = load ("fw.zfw");

    for (auto& c : cases)
    {
        const auto r = zfw (c.args);
        EXPECT_EQ (r.status, c.status) << c.args.joinIntoString (" ");
        EXPECT_TRUE (isOneErrorLine (r)) << c.args.joinIntoString (" ") << ": " << r.err;
    }

    EXPECT_EQ (load ("image.bin"), imageBefore);
    EXPECT_EQ (load ("fw.zfw"), fileBefore);
    // A failed command must leave no output behind, and checking a missing file must not create
    // it.
    EXPECT_FALSE (file ("missing.zfw").exists());
    EXPECT_FALSE (file ("x.zfw").exists());
    EXPECT_FALSE (file ("x.bin").exists());
}
