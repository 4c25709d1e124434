// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Where the editor's file choosers open, one rule for all of them (the settings
    files, the MIDI monitor's lines, the firmware file): in the folder where a file of
    the same kind was last chosen, remembered in the state folder from one run to the
    next (RememberedText, under the kind's name); else in the user's Documents folder
    where it exists (on Linux, XDG_DOCUMENTS_DIR or ~/Documents; on Windows, the
    Documents library's folder); else in the home folder.
*/
namespace ChooserFolder
{
/** The folder a chooser of files of this kind opens in now. */
juce::File startFolder (const juce::String& kind);

/** Remembers the folder of the chosen file for the next chooser of its kind. */
void remember (const juce::String& kind, const juce::File& chosen);
} // namespace ChooserFolder
