// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The real desktop: JUCE's native message boxes and the system browser. */
class NativeDesktopServices final : public DesktopServices
{
public:
    void showMessageBox (MessageIcon, const juce::String&, const juce::String&) override;
    bool showOkCancelBox (MessageIcon, const juce::String&, const juce::String&) override;
    bool askWithButtons (MessageIcon, const juce::String&, const juce::String&, const juce::String&,
                         const juce::String&) override;
    /** The system's browser, told truthfully: false where nothing could open the page. */
    bool launchInDefaultBrowser (const juce::URL&) override;
    void showCopyableText (MessageIcon, const juce::String&, const juce::String&,
                           const juce::String&) override;
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override;
    juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&) override;
    int chooseFromList (const juce::String&, const juce::String&, const juce::StringArray&) override;
    void closeOpenBoxes() override;

    /** The name of the line of text in showCopyableText's box. */
    static constexpr const char* copyableTextName = "text";

    /** Makes the native boxes the default of this process, for as long as it runs. */
    static void installAsDefault();
};
