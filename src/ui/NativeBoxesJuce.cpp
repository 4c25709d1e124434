// SPDX-License-Identifier: GPL-3.0-or-later
// JUCE's native boxes, which JUCE draws as modal components of its own on Linux: a
// window manager's close reaches the main window whatever is modal.
#include "NativeBoxes.h"

bool NativeBoxes::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, bool withCancel)
{
    if (! withCancel)
    {
        juce::NativeMessageBox::showMessageBox (icon, title, message);
        return true;
    }
    return juce::NativeMessageBox::showOkCancelBox (icon, title, message);
}

void NativeBoxes::closeAll()
{
    // The boxes are modal components of JUCE's: leaving their modal state closes them.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}
