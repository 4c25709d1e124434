// SPDX-License-Identifier: GPL-3.0-or-later
#include "NativeDesktopServices.h"

#include "BoxOwner.h"
#include "BrowserLaunch.h"
#include "ModalLoop.h"
#include "NativeBoxes.h"
#include "PanelAlertWindow.h"

namespace
{
juce::MessageBoxIconType toJuce (MessageIcon icon)
{
    // Any icon other than info falls back to the warning icon, so a value added to MessageIcon
    // would show as a warning.
    return icon == MessageIcon::info ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon;
}
} // namespace

void NativeDesktopServices::showMessageBox (MessageIcon icon, const juce::String& title, const juce::String& message)
{
    // With OK alone there is no choice to report, so the result is dropped.
    NativeBoxes::show (toJuce (icon), title, message, false);
}

// Waits until the box is answered; a box closed through closeOpenBoxes gives false, just as Cancel
// does.
bool NativeDesktopServices::showOkCancelBox (MessageIcon icon, const juce::String& title, const juce::String& message)
{
    return NativeBoxes::show (toJuce (icon), title, message, true);
}

bool NativeDesktopServices::askWithButtons (MessageIcon icon, const juce::String& title, const juce::String& message,
                                            const juce::String& yesButton, const juce::String& noButton)
{
    return NativeBoxes::ask (toJuce (icon), title, message, yesButton, noButton);
}

bool NativeDesktopServices::launchInDefaultBrowser (const juce::URL& url)
{
    return BrowserLaunch::open (url);
}

void NativeDesktopServices::showCopyableText (MessageIcon icon, const juce::String& title,
                                              const juce::String& message, const juce::String& text)
{
    PanelAlertWindow box (title, message, toJuce (icon));
    box.addTextEditor (copyableTextName, text);
    if (auto* editor = box.getTextEditor (copyableTextName))
    {
        // To select and copy, not to change.
        editor->setReadOnly (true);
        editor->setCaretVisible (true);
        // The whole text is selected as soon as the line gets the focus, so a copy from the
        // keyboard takes all of it.
        editor->setSelectAllWhenFocused (true);
        editor->setTitle (title);
    }
    box.addButton ("Copy", 2, juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0));
    // OK holds both Return and Escape, so either key leaves the clipboard as it was.
    box.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey),
                   juce::KeyPress (juce::KeyPress::escapeKey));
    if (auto* editor = box.getTextEditor (copyableTextName))
        editor->grabKeyboardFocus();

    // Only the Copy button gives 2. It copies the text passed in, whatever part of the line is
    // selected.
    if (ModalLoop::runModal (box) == 2)
        juce::SystemClipboard::copyTextToClipboard (text);
}

juce::File NativeDesktopServices::chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                                    const juce::String& patterns)
{
    juce::FileChooser chooser (title, startFolder, patterns);
    const BoxOwner::ChooserScope tied;
    // A cancelled chooser gives an empty File, which the caller has to check for.
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::File NativeDesktopServices::chooseFileToSave (const juce::String& title, const juce::File& suggested,
                                                    const juce::String& patterns)
{
    juce::FileChooser chooser (title, suggested, patterns);
    const BoxOwner::ChooserScope tied;
    // The true makes the chooser ask before an existing file is overwritten.
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

// Gives the zero-based index of the item picked: the second of three with OK gives 1, Cancel gives
// -1. An empty list gives -1 even with OK, as nothing can be selected.
int NativeDesktopServices::chooseFromList (const juce::String& title, const juce::String& message,
                                           const juce::StringArray& items)
{
    PanelAlertWindow box (title, message, juce::MessageBoxIconType::QuestionIcon);
    box.addComboBox ("choice", items);
    box.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    // Cancel shares 0 with a box closed by the program, so both end in the -1 below.
    box.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    if (ModalLoop::runModal (box) != 1)
        return -1;
    auto* combo = box.getComboBoxComponent ("choice");
    return combo != nullptr ? combo->getSelectedItemIndex() : -1;
}

// Reaches the PanelAlertWindow boxes made here too, as closeAll cancels every modal component of
// JUCE's.
void NativeDesktopServices::closeOpenBoxes()
{
    NativeBoxes::closeAll();
}

void NativeDesktopServices::installAsDefault()
{
    // Static, so the pointer handed over stays valid after this returns, and a second call passes
    // the same object.
    static NativeDesktopServices native;
    DesktopServices::setDefault (&native);
}
