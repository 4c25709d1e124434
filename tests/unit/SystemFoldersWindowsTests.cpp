// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' folders: the state, the backups and the remembered firmware file under
// %LOCALAPPDATA%\Zelphoran; the firmware file beside the program, then there, then
// under %PROGRAMDATA%\Zelphoran; letters outside ASCII in every one of them.

#include "ScopedEnvironment.h"
#include "firmware/FirmwareLocation.h"
#include "firmware/SettingsBackup.h"
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

namespace
{
/** A scratch folder whose path holds letters outside ASCII, removed with its contents. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("Zoë");
};
} // namespace

TEST (SystemFoldersWindows, FirmwareFolderOrderAndStateFollowTheEnvironment)
{
    ScratchFolder scratch;
    const auto local = scratch.folder.getChildFile ("Zoë\\AppData\\Local");
    const auto common = scratch.folder.getChildFile ("Synthés\\ProgramData");
    const auto program = scratch.folder.getChildFile ("Program Files\\Zelphoran Connection");

    ScopedEnvironment env;
    env.set ("LOCALAPPDATA", local.getFullPathName().toRawUTF8());
    env.set ("PROGRAMDATA", common.getFullPathName().toRawUTF8());

    const juce::Array<juce::File> expected { program, local.getChildFile ("Zelphoran"), common.getChildFile ("Zelphoran") };
    EXPECT_EQ (FirmwareLocation::searchFolders (program), expected);
    EXPECT_EQ (SystemFolders::stateFolder(), local.getChildFile ("Zelphoran"));

    // The file in the shared data folder is found, and a copy in the user's own wins.
    const auto shared = common.getChildFile ("Zelphoran").getChildFile (FirmwareLocation::fileName);
    ASSERT_TRUE (shared.create().wasOk());
    EXPECT_EQ (FirmwareLocation::find (expected), shared);
    const auto own = local.getChildFile ("Zelphoran").getChildFile (FirmwareLocation::fileName);
    ASSERT_TRUE (own.create().wasOk());
    EXPECT_EQ (FirmwareLocation::find (expected), own);

    // The message names the folders in Windows' own spelling, letters and all.
    EXPECT_TRUE (FirmwareLocation::notFoundMessage (expected).contains ("\\Synthés\\ProgramData\\Zelphoran\""))
        << FirmwareLocation::notFoundMessage (expected);
}

TEST (SystemFoldersWindows, ARememberedFileAndTheBackupsLiveUnderTheUsersOwnFolder)
{
    ScratchFolder scratch;
    const auto local = scratch.folder.getChildFile ("Zoë\\AppData\\Local");
    ScopedEnvironment env;
    env.set ("LOCALAPPDATA", local.getFullPathName().toRawUTF8());

    const auto chosen = scratch.folder.getChildFile ("Téléchargements\\new firmware.zfw");
    ASSERT_TRUE (chosen.create().wasOk());
    ASSERT_TRUE (FirmwareLocation::remember (chosen));
    EXPECT_TRUE (local.getChildFile ("Zelphoran\\firmware-file").existsAsFile());
    EXPECT_EQ (FirmwareLocation::rememberedFile(), chosen);

    EXPECT_EQ (SettingsBackup::defaultFolder(), local.getChildFile ("Zelphoran\\backups"));
    juce::String error;
    const auto backup = SettingsBackup::save ({ 0, 1, 2, 0, 1, 0, 1, 2, 0 }, SettingsBackup::defaultFolder(), error);
    EXPECT_TRUE (backup.existsAsFile()) << error;
    EXPECT_EQ (backup.getSize(), 99);
}
