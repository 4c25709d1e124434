// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChooserFolder.h"

#include "RememberedText.h"

juce::File ChooserFolder::startFolder (const juce::String& kind)
{
    const auto remembered = RememberedText::read (kind);
    if (juce::File::isAbsolutePath (remembered) && juce::File (remembered).isDirectory())
        return juce::File (remembered);

    // A Documents folder that is named but was never made would open an empty view
    // with no way up: the home folder then.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (documents.isDirectory())
        return documents;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void ChooserFolder::remember (const juce::String& kind, const juce::File& chosen)
{
    RememberedText::write (kind, chosen.getParentDirectory().getFullPathName());
}
