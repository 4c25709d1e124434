// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's boxes, progress windows and choosers belong to its main window, as
    a dialog belongs to its program's window on every desktop: such a window stays
    above the main window (a click on the main window, Alt+Tab or its task bar button
    never bring the main window over it), has no task bar button of its own, and is
    minimised and restored with the main window.

    X11: the window is transient for the main window (WM_TRANSIENT_FOR). Windows: the
    main window is its owner. One source per window system (BoxOwnerX11.cpp,
    …Windows.cpp, …Mac.cpp), chosen by the build; what they share in BoxOwner.cpp.
*/
namespace BoxOwner
{
    /** The program's main window on the desktop, which the boxes belong to; null
        when there is none (a test of a single panel, the program's last moments). */
    juce::Component* mainWindow();

    /** Makes a top-level window of the program's own belong to the main window. Call
        it before the window is shown (a window manager reads the tie when it maps the
        window), or as soon as it is for a window that JUCE makes and shows in one
        call. Nothing happens to the main window itself, to a window that is not on
        the desktop, or when there is no main window. */
    void attach (juce::Component& window);

    /** Ties a chooser of JUCE's, which JUCE makes and shows inside the call that runs
        it, to the main window: made just before that call, for as long as it runs.
        X11: once the call's modal loop runs, the chooser's window is made transient
        (the window manager takes a tie that comes after the window was mapped).
        Windows: every window of JUCE's made during the call is owned from its start
        (the system dialog of the chooser is owned by one). */
    class ChooserScope final
    {
    public:
        ChooserScope();
        ~ChooserScope();

    private:
        void* hook = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ChooserScope)
    };
}
