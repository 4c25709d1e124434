// SPDX-License-Identifier: GPL-3.0-or-later
// JUCE's native boxes, which JUCE draws as modal components of its own on Linux: a
// window manager's close reaches the main window whatever is modal.
#include "NativeBoxes.h"

#include "ModalLoop.h"

bool NativeBoxes::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, bool withCancel)
{
    // The box JUCE's NativeMessageBox makes on Linux (an AlertWindow from the look and
    // feel), waited for in ModalLoop: JUCE's own modal loop wakes every millisecond for
    // as long as a box stays open.
    std::unique_ptr<juce::AlertWindow> box (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        title, message, TRANS ("OK"), withCancel ? TRANS ("Cancel") : juce::String(), {}, icon, withCancel ? 2 : 1,
        nullptr));
    const int result = ModalLoop::runModal (*box);
    return ! withCancel || result != 0;
}

bool NativeBoxes::ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       const juce::String& yesButton, const juce::String& noButton)
{
    // The same box as above with its two buttons named: the look and feel gives the
    // first Return and the second Escape.
    std::unique_ptr<juce::AlertWindow> box (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        title, message, yesButton, noButton, {}, icon, 2, nullptr));
    return ModalLoop::runModal (*box) == 1;
}

void NativeBoxes::closeAll()
{
    // The boxes are modal components of JUCE's: leaving their modal state closes them.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}
