// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareTestSupport.h"
#include "container/CryptedFile.h"
#include "container/CryptedFileWriter.h"
#include "container/FirmwareKey.h"
#include "container/LPC23XXCrypter.h"
#include "ScriptedDesktopServices.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/resource.h>
 #include <unistd.h>
#endif

namespace
{
// Copies a block into a vector, so that a comparison covers length as well as content and a failed
// one prints the bytes. An empty block gives an empty vector, since the end pointer is then the
// start pointer.
std::vector<unsigned char> bytes (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const unsigned char*> (block.getData());
    return { p, p + block.getSize() };
}

// Gives each test a scratch folder and a recorder for message boxes. The tests write a good or a
// broken file, open it through CryptedFile and judge the result by the stream returned, the boxes
// raised and what is left on disk. googletest builds a new fixture for each test, so neither files
// nor boxes carry over.
class ContainerTest : public ::testing::Test
{
protected:
    // Only picks an unused path; SetUp then makes a folder of it.
    juce::TemporaryFile folder;
    juce::File dir;
    ScriptedDesktopServices boxes;

    void SetUp() override
    {
        dir = folder.getFile();
        // A fatal failure here keeps the test body from running without its folder.
        ASSERT_TRUE (dir.createDirectory());
    }

    // Runs before the members are destroyed and takes along whatever files the test left behind.
    void TearDown() override { dir.deleteRecursively(); }

    // Uses one name for each call, so a second call replaces the file of the first. The loops
    // below let the container on the earlier file go out of scope before they call this again.
    juce::File fileWith (const juce::MemoryBlock& content)
    {
        auto f = dir.getChildFile ("firmware.zfw");
        // replaceWithData deletes the file when given nothing.
        f.deleteFile();
        f.create();
        f.replaceWithData (content.getData(), content.getSize());
        // Puts an empty file back when the content was empty. A file that exists already keeps its
        // bytes, because create then does nothing.
        f.create();
        return f;
    }

    // Reads from the stream's current position to its end, so it gives the whole payload only if
    // nobody has read from the stream before.
    std::vector<unsigned char> readAll (juce::InputStream& in)
    {
        juce::MemoryBlock block;
        in.readIntoMemoryBlock (block);
        return bytes (block);
    }
};
} // namespace

// Pins the cipher to an XOR with a repeating key. With start 1 the key bytes run b, c, A, b and so
// on: 'A' (41) with 'b' (62) gives 23, 'b' with 'c' gives 01, and 'c' with 'A' gives 22, the key
// having wrapped after its third byte.
TEST (LPC23XXCrypter, CombinesByteIWithKeyByteAtStartPlusI)
{
    unsigned char key[] = "Abc";
    unsigned char data[] = { 'A', 'b', 'c', 0x07, 0x00, 0xff, 0x10, 0x20 };
    LPC23XXCrypter crypter (key, 3, 1);
    crypter.uncypherData (data, 8);

    const std::vector<unsigned char> expected { 0x23, 0x01, 0x22, 0x65, 0x63, 0xbe, 0x72, 0x43 };
    EXPECT_EQ (std::vector<unsigned char> (data, data + 8), expected);
}

TEST (LPC23XXCrypter, TwoCallsEqualOneAndTheCipherIsItsOwnInverse)
{
    auto key = FirmwareKey::getKey();
    juce::HeapBlock<unsigned char> k (25, true);
    std::memcpy (k.get(), key.toRawUTF8(), 24);

    const auto plain = bytes (FirmwareTest::makeImage (100));

    // The splits lie around the key length of 24 and include an empty first call (0) and an empty
    // second one (100). The crypter has to keep its place in the key between calls: after 25 bytes
    // it goes on one key byte past its start.
    for (int split : { 0, 1, 23, 24, 25, 57, 100 })
    {
        auto once = plain, twice = plain;
        LPC23XXCrypter a (k.get(), 24), b (k.get(), 24);
        a.uncypherData (once.data(), 100);
        b.uncypherData (twice.data(), split);
        b.uncypherData (twice.data() + split, 100 - split);
        EXPECT_EQ (once, twice) << "split at " << split;

        // A used crypter stands 100 bytes on, which is 4 key bytes past its start (100 mod 24), so
        // undoing the cipher takes a new one.
        LPC23XXCrypter back (k.get(), 24);
        back.uncypherData (once.data(), 100);
        EXPECT_EQ (once, plain);
    }
}

// The array holds 'a', 'b' and the terminator, three bytes, while the length says four. Data of
// zeros comes out as the key bytes themselves, so the result shows that the fourth one counts as
// 0.
TEST (LPC23XXCrypter, KeyShorterThanItsLengthNeverReadsBeyondItsCopy)
{
    unsigned char key[] = "ab";
    unsigned char data[4] = {};
    LPC23XXCrypter crypter (key, 4, 0);
    crypter.uncypherData (data, 4);
    EXPECT_EQ (std::vector<unsigned char> (data, data + 4), (std::vector<unsigned char> { 'a', 'b', 0, 0 }));
}

TEST_F (ContainerTest, ValidFileGivesItsPayloadExactlyWhateverTheSeparator)
{
    for (int separator : { 0x00, 0x2a, 0xff })
    {
        const auto payload = FirmwareTest::makeImage (1000, (juce::uint32) separator);
        const auto f = fileWith (CryptedFileWriter::encipherFirmware (payload.getData(), payload.getSize(),
                                                                      (juce::uint8) separator));
        CryptedFile container (f.getFullPathName(), FirmwareKey::getKey());
        auto* stream = container.getCryptedInputStream();
        ASSERT_NE (stream, nullptr);
        EXPECT_EQ (readAll (*stream), bytes (payload));
    }
    EXPECT_TRUE (boxes.boxes.empty());
}

// Differs from a file that exists without content: here a new empty file appears and no box, while
// the empty file in the table below gets the checking error. Both give a null stream, so the
// pointer alone does not tell them apart.
TEST_F (ContainerTest, MissingFileIsCreatedEmptyWithoutABox)
{
    const auto f = dir.getChildFile (ZELPHORAN_FIRMWARE_FILE);
    CryptedFile container (f.getFullPathName(), FirmwareKey::getKey());

    EXPECT_EQ (container.getCryptedInputStream(), nullptr);
    EXPECT_TRUE (f.existsAsFile());
    EXPECT_EQ (f.getSize(), 0);
    EXPECT_TRUE (boxes.boxes.empty());
}

TEST_F (ContainerTest, FilesThatAreNotOursGetTheCheckingErrorAndAreLeftAlone)
{
    const auto key = FirmwareKey::getKey();
    const auto payload = FirmwareTest::makeImage (60);

    // The key in the clear, a zero separator and seven letters: 32 bytes laid out like a
    // deciphered file. They must be refused, because the header has to match after deciphering.
    juce::MemoryBlock plainWithKey;
    plainWithKey.append (key.toRawUTF8(), 24);
    plainWithKey.append ("\0payload", 8);

    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
    };
    // A start one further pairs each byte with the next key byte. The other key differs in its
    // first character only, and the choice between Y and Z makes sure that it does. The short file
    // is the 25 bytes of an empty image less the last one.
    const Case cases[] = {
        { "another starting position",
          CryptedFileWriter::encipher (key, FirmwareKey::getCipherStart() + 1, payload.getData(), 60, 0) },
        { "another key",
          CryptedFileWriter::encipher ((key[0] == 'Z' ? "Y" : "Z") + key.substring (1), FirmwareKey::getCipherStart(),
                                       payload.getData(), 60, 0) },
        { "plain file beginning with the key", plainWithKey },
        { "shorter than header and separator",
          juce::MemoryBlock (CryptedFileWriter::encipherFirmware (nullptr, 0, 0).getData(), 24) },
        { "empty file", juce::MemoryBlock() },
        // Nothing to install: an empty image must never reach the loader.
        { "header and separator only", CryptedFileWriter::encipherFirmware (nullptr, 0, 0x11) },
    };

    for (auto& c : cases)
    {
        // Boxes add up over the loop; without this the count of one would fail from the second
        // case on.
        boxes.boxes.clear();
        const auto f = fileWith (c.content);
        {
            // The inner scope ends the container before the file is compared, so a change made on
            // closing would show as well.
            CryptedFile container (f.getFullPathName(), key);
            EXPECT_EQ (container.getCryptedInputStream(), nullptr) << c.name;
        }

        // Fatal, because the lines below index the first box.
        ASSERT_EQ (boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ (boxes.boxes[0].icon, MessageIcon::warning);
        EXPECT_EQ (boxes.boxes[0].title, "Checking error") << c.name;
        EXPECT_EQ (boxes.boxes[0].message, "This file is not an kesmond crypted firmware file.");

        juce::MemoryBlock after;
        f.loadFileAsData (after);
        EXPECT_EQ (after, c.content) << c.name << ": the file was changed";
    }
}

TEST_F (ContainerTest, AFolderInPlaceOfTheFileCannotBeOpened)
{
    const auto sub = dir.getChildFile ("folder.zfw");
    ASSERT_TRUE (sub.createDirectory());

    CryptedFile container (sub.getFullPathName(), FirmwareKey::getKey());
    EXPECT_EQ (container.getCryptedInputStream(), nullptr);
    // There is no content to check in a folder, hence a loading error and not a checking error.
    // Comparing the whole list also shows that there was just one box.
    EXPECT_EQ (boxes.titles(), juce::StringArray ("Loading error"));
    EXPECT_TRUE (sub.isDirectory());
}

// The stream is neither rewound nor built anew: after 4 of 10 bytes the second call finds position
// 4 with 6 to go. Positions count from the first payload byte, not from the header. Code that
// wants the payload again from its start has to set the position itself.
TEST_F (ContainerTest, EveryCallGivesTheSameStreamWhereTheReaderLeftIt)
{
    const auto payload = FirmwareTest::makeImage (10);
    const auto f = fileWith (CryptedFileWriter::encipherFirmware (payload.getData(), 10, 0));
    CryptedFile container (f.getFullPathName(), FirmwareKey::getKey());

    auto* first = container.getCryptedInputStream();
    ASSERT_NE (first, nullptr);
    char head[4];
    first->read (head, 4);

    auto* second = container.getCryptedInputStream();
    EXPECT_EQ (first, second);
    EXPECT_EQ (second->getPosition(), 4);
    EXPECT_EQ (second->getNumBytesRemaining(), 6);
}

TEST_F (ContainerTest, AFileTooBigForTheMemoryGetsItsBoxInsteadOfAnException)
{
#if defined (__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer treats a failed allocation as fatal";
#elif JUCE_WINDOWS
    GTEST_SKIP() << "the test limits its child's address space with RLIMIT_AS, which Windows has not";
#else
    // A firmware file of 64 MiB with a valid header; the rest is a hole in the file,
    // so it costs no disk space. The child process below then lives with an address
    // space limit: room for one copy of the file and a half, then for half of one.
    constexpr juce::int64 size = 64 << 20;
    const auto f = fileWith (CryptedFileWriter::encipherFirmware (nullptr, 0, 0x5a));
    // Lengthens the 25 bytes of header and separator to 67108864; the added part reads as zeros.
    // The payload is then 67108864 - 25 = 67108839 bytes, the length the child expects.
    ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) size), 0);

    // The child starts the test program anew and runs this test up to the statement below, instead
    // of going on from a fork of a process that may have threads. It has a fixture of its own,
    // with no boxes yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The limits hold for the child alone. A failed expectation there would not reach the parent's
    // result, so the child counts failed conditions and exits with the count; 0 means that they
    // all held.
    EXPECT_EXIT (
        {
            auto limitTo = [] (juce::int64 extra)
            {
                // The first number in statm is the size of the whole address space in pages; the
                // parsing stops at the blank after it.
                const auto pages = juce::File ("/proc/self/statm").loadFileAsString().getLargeIntValue();
                const auto used = (rlim_t) pages * (rlim_t) ::sysconf (_SC_PAGESIZE);
                // Reading the limits first keeps the hard one as it is. Only the soft one moves,
                // so it can be set a second time.
                rlimit limit {};
                ::getrlimit (RLIMIT_AS, &limit);
                // RLIMIT_AS counts what is mapped already, so the present use is added. With 50000
                // pages of 4096 bytes in use and 96 MiB extra, the limit is 204800000 + 100663296
                // = 305463296 bytes. The second call measures again and leaves 32 MiB, too little
                // for a file of 64 MiB.
                limit.rlim_cur = used + (rlim_t) extra;
                ::setrlimit (RLIMIT_AS, &limit);
            };

            int failures = 0;
            limitTo (size + size / 2);
            {
                CryptedFile container (f.getFullPathName(), FirmwareKey::getKey());
                auto* stream = container.getCryptedInputStream();
                failures += stream == nullptr || stream->getTotalLength() != size - 25 || ! boxes.boxes.empty();
            }

            limitTo (size / 2);
            {
                CryptedFile container (f.getFullPathName(), FirmwareKey::getKey());
                failures += container.getCryptedInputStream() != nullptr;
                failures += boxes.boxes.size() != 1
                            || boxes.boxes[0].title != "Loading error"
                            || boxes.boxes[0].message != "Unable to allocate memory for this data file.";
            }
            std::_Exit (failures);
        },
        ::testing::ExitedWithCode (0), "");
#endif
}
