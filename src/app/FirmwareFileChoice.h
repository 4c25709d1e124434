// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The firmware file that the editor's updates send: found in the folders of
    FirmwareLocation, else the one the user chose last time, else asked for.
*/
namespace FirmwareFileChoice
{
    /** The firmware file: the first found in the folders of FirmwareLocation (the one
        that holds the program first), else the one the user chose last time; a
        non-existent File when there is none. */
    juce::File getFirmwareFile();

    /** What an update would install, for the firmware tab: the file's version, else its
        name; "none found", or "damaged file" for one that its check refuses. */
    juce::String describeFirmwareFile();

    /** Tells the user no firmware file was found, naming every folder looked in, and
        offers to choose one; the chosen file is remembered for the next update. A
        non-existent File when the user chose none. */
    juce::File askForFirmwareFile();

    /** The folder that holds the program, where the firmware file is looked for first. */
    juce::File programFolder();

    /** Tests put the firmware file elsewhere; an empty file goes back to the default. */
    void setFirmwareFileForTesting (const juce::File& file);

    /** Tests search from another program folder; an empty file goes back to the default. */
    void setProgramFolderForTesting (const juce::File& folder);
}
