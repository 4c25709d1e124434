// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The system's own message boxes, one file per window system: JUCE's native boxes
    where JUCE draws them itself (Linux), Win32's on Windows.

    Either kind can be closed by the program as if cancelled (a quit request, the
    instrument's return), and either kind leaves the main window's close button
    working: closing the main window while a box is open ends the program.
*/
namespace NativeBoxes
{
    /** Shows a modal box with OK, or with OK and Cancel; true for OK. */
    bool show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, bool withCancel);

    /** Shows a modal question with two buttons of its own: the first answers with
        Return, the second with Escape; true for the first. */
    bool ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
              const juce::String& yesButton, const juce::String& noButton);

    /** Closes every box open now, as if cancelled. */
    void closeAll();
}
