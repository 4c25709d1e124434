// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The choosers of the editor's settings files, through the desktop's file chooser,
    opening where ChooserFolder says: in the folder where the user last saved or
    loaded one (remembered for the next run), else in Documents, else at home.
*/
namespace SettingsFileChooser
{
    /** The file to save the settings in, or a non-existent File when the user cancelled. */
    juce::File chooseToSave();

    /** The settings file to load, or a non-existent File when the user cancelled. */
    juce::File chooseToOpen();

    /** The folder the choosers open in now. */
    juce::File lastFolder();
}
