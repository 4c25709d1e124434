// SPDX-License-Identifier: GPL-3.0-or-later
// Where the firmware file is looked for: the folder of the program, then the XDG data
// folders; and the file a user chose once, remembered under the XDG state folder.

#include "ScopedEnvironment.h"
#include "firmware/FirmwareLocation.h"
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

namespace
{
// Read at run time, since the fallback folders expected below lie under the home folder of whoever
// runs the tests.
juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Keeps the order and any repeats, so comparing the result checks which folders are named, in what
// order, and that none comes twice.
juce::StringArray paths (const juce::Array<juce::File>& folders)
{
    juce::StringArray result;
    for (auto& f : folders)
        result.add (f.getFullPathName());
    return result;
}

/** A scratch folder removed with everything in it. */
struct ScratchFolder
{
    // createTempFile picks an unused name without creating anything, so the folder has to be made
    // here; the member is initialised before this body runs.
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("location");
};
} // namespace

TEST (FirmwareLocation, FoldersInOrderFromTheEnvironment)
{
    struct Case
    {
        const char* dataHome;
        const char* dataDirs;
        juce::StringArray expected;   // after the program's folder
    };
    // Expected whenever XDG_DATA_HOME gives no usable folder: unset, empty or relative.
    const auto localShare = home().getChildFile (".local/share/zelphoran").getFullPathName();

    // In the fourth case "rel" and the empty entry drop out and "/a/" is the same folder as "/a",
    // which leaves /a and /opt. In the last, /a already comes from XDG_DATA_HOME, so its second
    // mention in XDG_DATA_DIRS adds nothing.
    for (auto& c : { Case { nullptr, nullptr, { localShare, "/usr/local/share/zelphoran", "/usr/share/zelphoran" } },
                     Case { "", "", { localShare, "/usr/local/share/zelphoran", "/usr/share/zelphoran" } },
                     Case { "/d/home", "/a:/b/", { "/d/home/zelphoran", "/a/zelphoran", "/b/zelphoran" } },
                     // Relative entries are invalid and skipped; a folder is named once.
                     Case { "relative", "rel::/a:/a/:/opt", { localShare, "/a/zelphoran", "/opt/zelphoran" } },
                     Case { "/a", "/a:/usr/share", { "/a/zelphoran", "/usr/share/zelphoran" } } })
    {
        ScopedEnvironment env;
        // Both variables are set in every case, a null pointer standing for unset, so the real
        // environment of the test run does not decide the result.
        env.set ("XDG_DATA_HOME", c.dataHome);
        env.set ("XDG_DATA_DIRS", c.dataDirs);

        // A copy, because the elements of the braced list are const and the program's folder still
        // has to go in front.
        auto expected = c.expected;
        expected.insert (0, "/opt/zelphoran/bin");
        EXPECT_EQ (paths (FirmwareLocation::searchFolders (juce::File ("/opt/zelphoran/bin"))), expected)
            << (c.dataHome ? c.dataHome : "(unset)") << " | " << (c.dataDirs ? c.dataDirs : "(unset)");
    }
}

TEST (FirmwareLocation, TheFirstFolderHoldingTheFileWins)
{
    ScratchFolder scratch;
    juce::Array<juce::File> folders;
    for (auto name : { "program", "data-home", "data-dir" })
    {
        folders.add (scratch.folder.getChildFile (name));
        ASSERT_TRUE (folders.getLast().createDirectory());
    }
    // Builds the path without touching the disk; the steps below decide what exists there.
    auto fileIn = [&] (int i) { return folders[i].getChildFile (FirmwareLocation::fileName); };

    // An empty juce::File is the answer for "not found".
    EXPECT_EQ (FirmwareLocation::find (folders), juce::File());

    // A folder of the file's name is no file.
    ASSERT_TRUE (fileIn (0).createDirectory());
    EXPECT_EQ (FirmwareLocation::find (folders), juce::File());

    // The folders are filled from the last to the first and earlier files stay in place, so each
    // later step has several matches and the one nearest the front must win. Here the directory in
    // folder 0 must still be passed over.
    ASSERT_TRUE (fileIn (2).replaceWithText ("x"));
    EXPECT_EQ (FirmwareLocation::find (folders), fileIn (2));

    ASSERT_TRUE (fileIn (1).replaceWithText ("x"));
    EXPECT_EQ (FirmwareLocation::find (folders), fileIn (1));

    // The directory with the file's name has to go before a real file can take its place.
    ASSERT_TRUE (fileIn (0).deleteRecursively());
    ASSERT_TRUE (fileIn (0).replaceWithText ("x"));
    EXPECT_EQ (FirmwareLocation::find (folders), fileIn (0));
}

TEST (FirmwareLocation, TheMessageNamesTheFileAndEveryFolder)
{
    // One folder takes the singular wording; several are joined by commas, with "and" before the
    // last.
    EXPECT_EQ (FirmwareLocation::notFoundMessage ({ juce::File ("/opt/z") }),
               "The firmware file \"" ZELPHORAN_FIRMWARE_FILE "\" was not found in the folder \"/opt/z\".");
    EXPECT_EQ (FirmwareLocation::notFoundMessage ({ juce::File ("/a"), juce::File ("/b"), juce::File ("/c") }),
               "The firmware file \"" ZELPHORAN_FIRMWARE_FILE "\" was not found in the folders "
               "\"/a\", \"/b\" and \"/c\".");
}

TEST (FirmwareLocation, AChosenFileIsRememberedWhileItExists)
{
    ScratchFolder scratch;
    ScopedEnvironment env;
    // The pointer from toRawUTF8 is good until the end of this statement, as the strings and files
    // behind it are temporaries.
    env.set ("XDG_STATE_HOME", scratch.folder.getChildFile ("state").getFullPathName().toRawUTF8());

    EXPECT_EQ (SystemFolders::stateFolder(), scratch.folder.getChildFile ("state/zelphoran"));
    EXPECT_EQ (FirmwareLocation::rememberedFile(), juce::File());

    // The name holds a space, so the path must come back whole; create also makes the missing
    // Downloads folder.
    const auto chosen = scratch.folder.getChildFile ("Downloads/new firmware.zfw");
    ASSERT_TRUE (chosen.create().wasOk());
    ASSERT_TRUE (FirmwareLocation::remember (chosen));
    EXPECT_EQ (FirmwareLocation::rememberedFile(), chosen);

    // Nothing is forgotten by a call here: the file just disappears, and rememberedFile must
    // notice that by itself.
    ASSERT_TRUE (chosen.deleteFile());
    EXPECT_EQ (FirmwareLocation::rememberedFile(), juce::File());

    // Without XDG_STATE_HOME, under the home folder.
    env.set ("XDG_STATE_HOME", nullptr);
    EXPECT_EQ (SystemFolders::stateFolder(), home().getChildFile (".local/state/zelphoran"));
}
