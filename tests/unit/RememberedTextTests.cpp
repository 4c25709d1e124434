// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line files the program remembers between runs, in its state folder.

#include "ScopedEnvironment.h"
#include "platform/RememberedText.h"
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

namespace
{
/** A state folder of the test's own, on every system, removed with what is in it. */
struct ScratchState
{
    ScratchState()
    {
        root.createDirectory();
        const auto path = root.getChildFile ("state").getFullPathName();
        env.set ("XDG_STATE_HOME", path.toRawUTF8());
        env.set ("LOCALAPPDATA", path.toRawUTF8());
    }
    ~ScratchState() { root.deleteRecursively(); }

    juce::File root = juce::File::createTempFile ("remembered");
    ScopedEnvironment env;
};
} // namespace

TEST (RememberedText, ALineIsKeptUnderItsNameInTheStateFolderAndReadBackTrimmed)
{
    ScratchState scratch;
    const auto folder = SystemFolders::stateFolder();
    ASSERT_TRUE (folder.isAChildOf (scratch.root));
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (RememberedText::read ("instrument-port"), "");

    const struct
    {
        const char* line;
        const char* readBack;
    } cases[] = {
        { "Zelphoran MIDI 2", "Zelphoran MIDI 2" },
        { "  /home/léa/Synthés/settings \t", "/home/léa/Synthés/settings" },
        { "", "" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        ASSERT_TRUE (RememberedText::write ("instrument-port", juce::String::fromUTF8 (c.line)));
        EXPECT_EQ (juce::StringArray::fromLines (folder.getChildFile ("instrument-port").loadFileAsString())[0],
                   juce::String::fromUTF8 (c.line));
        EXPECT_EQ (RememberedText::read ("instrument-port"), juce::String::fromUTF8 (c.readBack));
    }

    // Each name is a file of its own.
    ASSERT_TRUE (RememberedText::write ("firmware-file", "/opt/new.zfw"));
    ASSERT_TRUE (RememberedText::write ("instrument-port", "Zelphoran MIDI 1"));
    EXPECT_EQ (RememberedText::read ("firmware-file"), "/opt/new.zfw");
    EXPECT_EQ (RememberedText::read ("instrument-port"), "Zelphoran MIDI 1");
}

TEST (RememberedText, ALineThatCannotBeWrittenDownIsSaidSo)
{
    ScratchState scratch;
    // A file stands where the state folder would be made.
    ASSERT_TRUE (SystemFolders::stateFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (SystemFolders::stateFolder().replaceWithText ("not a folder"));
    EXPECT_FALSE (RememberedText::write ("instrument-port", "Zelphoran MIDI 2"));
    EXPECT_EQ (RememberedText::read ("instrument-port"), "");
}
