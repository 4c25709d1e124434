// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopServices.h"

#include <deque>
#include <functional>

/**
    A desktop for tests: every box is recorded instead of shown, and OK / Cancel
    boxes are answered from a script. Installs itself while it lives.
*/
class ScriptedDesktopServices final : public DesktopServices
{
public:
    struct Box
    {
        MessageIcon icon;
        juce::String title;
        juce::String message;
        bool okCancel = false;   // true for an OK / Cancel box
        bool answer = true;      // what the box returned (OK for a plain box)
        juce::StringArray buttons;   // a question's own button texts (askWithButtons), else empty
        juce::String text;           // the line to select and copy, of a box of copyable text
    };

    ScriptedDesktopServices();
    ~ScriptedDesktopServices() override;

    /** Queues the answers of the next OK / Cancel boxes, true meaning OK. */
    void answerNext (std::initializer_list<bool> answers);

    /** What an OK / Cancel box answers when the script has run out. */
    bool defaultAnswer = true;

    /** Called for each box as it is "shown", before it returns: a test may act here
        as a user would while the box is open. */
    std::function<void (const Box&)> onBox;

    std::vector<Box> boxes;
    juce::StringArray launchedUrls;
    /** Whether a browser opens the pages asked for (none on this computer: false). */
    bool browserOpens = true;

    /** The titles of the file choosers shown so far, and the file every chooser
        answers with (none: the user cancelled). */
    juce::StringArray fileChoosers;
    juce::File fileToChoose;

    /** The titles and suggested files of the save choosers shown so far, and the file
        every one answers with (none: the user cancelled). */
    juce::StringArray saveChoosers;
    juce::Array<juce::File> suggestedFiles;
    juce::File fileToSave;
    /** The folder each open chooser started in. */
    juce::Array<juce::File> startFolders;

    /** The lists offered so far (their items), and the index each answers with. */
    std::vector<juce::StringArray> lists;
    int listAnswer = 0;

    /** Times the program closed the boxes open. */
    int closings = 0;

    /** The titles of the boxes shown so far, in order. */
    juce::StringArray titles() const;

    void showMessageBox (MessageIcon, const juce::String&, const juce::String&) override;
    bool showOkCancelBox (MessageIcon, const juce::String&, const juce::String&) override;
    bool launchInDefaultBrowser (const juce::URL&) override;
    void showCopyableText (MessageIcon, const juce::String&, const juce::String&,
                           const juce::String&) override;
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override;
    juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&) override;
    int chooseFromList (const juce::String&, const juce::String&, const juce::StringArray&) override;
    /** Recorded and answered as an OK / Cancel box, with its button texts. */
    bool askWithButtons (MessageIcon icon, const juce::String& title, const juce::String& message,
                         const juce::String& yesButton, const juce::String& noButton) override;
    void closeOpenBoxes() override { ++closings; }

private:
    std::deque<bool> scriptedAnswers;
    juce::StringArray pendingButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedDesktopServices)
};
