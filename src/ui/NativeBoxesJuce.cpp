// SPDX-License-Identifier: GPL-3.0-or-later
// JUCE's native boxes, which JUCE draws as modal components of its own on Linux: a
// window manager's close reaches the main window whatever is modal.
#include "NativeBoxes.h"

#include "PanelAlertWindow.h"

bool NativeBoxes::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, bool withCancel)
{
    if (! withCancel)
    {
        juce::NativeMessageBox::showMessageBox (icon, title, message);
        return true;
    }
    return juce::NativeMessageBox::showOkCancelBox (icon, title, message);
}

bool NativeBoxes::ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       const juce::String& yesButton, const juce::String& noButton)
{
    // The same kind of box as JUCE's own, with the buttons named.
    PanelAlertWindow box (title, message, icon);
    box.addButton (yesButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton (noButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return box.runModalLoop() == 1;
}

void NativeBoxes::closeAll()
{
    // The boxes are modal components of JUCE's: leaving their modal state closes them.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}
