// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareFileChoice.h"

#include "firmware/FirmwareLocation.h"
#include "firmware/ShippedFirmwareDigest.h"
#include "platform/ChooserFolder.h"
#include "platform/DesktopServices.h"
#include "platform/ProcessInfo.h"
#include "protocol/FirmwareVersion.h"

namespace
{
// An empty File means that no override is set, for this one and the folder below. Both are shared
// by the whole process and have no lock.
juce::File firmwareFileForTesting;
juce::File programFolderForTesting;
} // namespace

juce::File FirmwareFileChoice::getFirmwareFile()
{
    if (firmwareFileForTesting != juce::File())
        return firmwareFileForTesting;

    // Searched anew at each call, so a file put into one of the folders while the program runs is
    // found. The remembered path is handed back without a look at the disk, which is why callers
    // test existsAsFile() themselves.
    const auto found = FirmwareLocation::find (FirmwareLocation::searchFolders (programFolder()));
    return found != juce::File() ? found : FirmwareLocation::rememberedFile();
}

juce::String FirmwareFileChoice::describeFirmwareFile()
{
    const auto file = getFirmwareFile();
    if (!file.existsAsFile())
        return "none found";
    // Checked before the version is read, because the version comes from the file's name alone and
    // a damaged file can still have a good name.
    if (!ShippedFirmwareDigest::check (file).mayGoOn())
        return "damaged file";
    const auto version = FirmwareVersion::fromFileName (file.getFileName());
    return version ? version->toText() : file.getFileName();
}

juce::File FirmwareFileChoice::askForFirmwareFile()
{
    auto& desktop = DesktopServices::current();
    if (! desktop.showOkCancelBox (MessageIcon::warning, "Firmware file missing",
                                   FirmwareLocation::notFoundMessage (FirmwareLocation::searchFolders (programFolder()))
                                       + " Place it in one of them and try again, or choose the file now."))
        return {};

    const auto chosen = desktop.chooseFileToOpen ("Choose the firmware file",
                                                  ChooserFolder::startFolder ("firmware-folder"), "*.zfw");
    // Covers a cancelled chooser as well as a path with no file behind it. Both return before
    // anything is remembered, so the earlier choice stays.
    if (! chosen.existsAsFile())
        return {};

    ChooserFolder::remember ("firmware-folder", chosen);
    FirmwareLocation::remember (chosen);
    return chosen;
}

// Used for the search and for the message that lists the folders, so the two agree even under a
// test's override.
juce::File FirmwareFileChoice::programFolder()
{
    if (programFolderForTesting != juce::File())
        return programFolderForTesting;
    return ProcessInfo::programFile().getParentDirectory();
}

void FirmwareFileChoice::setFirmwareFileForTesting (const juce::File& file)
{
    firmwareFileForTesting = file;
}

void FirmwareFileChoice::setProgramFolderForTesting (const juce::File& folder)
{
    programFolderForTesting = folder;
}
