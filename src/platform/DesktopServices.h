// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The icon of a message box: a warning, or a purely informative box. */
enum class MessageIcon
{
    warning,
    info
};

/**
    The two things the program asks of the desktop: modal message boxes and the
    default web browser.

    Every box and every browser launch goes through the current instance, so that
    tests can install a scripted one and a program without windows a console one.
    The graphical program installs the native boxes as its default; without any,
    boxes are written to the standard error and answered as if cancelled. Call only
    from one thread at a time: the message thread in the editor.
*/
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    /** A modal box with one OK button; returns when the user has closed it. */
    virtual void showMessageBox (MessageIcon icon, const juce::String& title, const juce::String& message) = 0;

    /** A modal OK / Cancel box; true when the user chose OK. */
    virtual bool showOkCancelBox (MessageIcon icon, const juce::String& title, const juce::String& message) = 0;

    /** A modal question whose two buttons say what they do ("Update" and "Cancel"):
        the first answers with Return, the second with Escape; true for the first. By
        default the OK / Cancel box. */
    virtual bool askWithButtons (MessageIcon icon, const juce::String& title, const juce::String& message,
                                 const juce::String& yesButton, const juce::String& noButton)
    {
        juce::ignoreUnused (yesButton, noButton);
        return showOkCancelBox (icon, title, message);
    }

    /** Opens the URL in the user's default browser; true if a browser was started. */
    virtual bool launchInDefaultBrowser (const juce::URL& url) = 0;

    /** A modal box with a line of text that the user can select and copy (an address
        no browser could open); returns when the user has closed it. By default a
        message box that ends with the text. */
    virtual void showCopyableText (MessageIcon icon, const juce::String& title, const juce::String& message,
                                   const juce::String& text)
    {
        showMessageBox (icon, title, message + "\n\n" + text);
    }

    /** A modal chooser of one existing file, opening in the given folder and showing
        the files that match the patterns ("*.zfw"); the chosen file, or a
        non-existent File when the user cancelled. Nobody chooses anything by default. */
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                         const juce::String& patterns)
    {
        juce::ignoreUnused (title, startFolder, patterns);
        return {};
    }

    /** A modal chooser of a file to write, opening on the suggested file (its folder
        and name); the file chosen, or a non-existent File when the user cancelled. */
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& suggested,
                                         const juce::String& patterns)
    {
        juce::ignoreUnused (title, suggested, patterns);
        return {};
    }

    /** A modal box that lists the items and asks for one: its index, or -1 when the
        user cancelled. */
    virtual int chooseFromList (const juce::String& title, const juce::String& message,
                                const juce::StringArray& items)
    {
        juce::ignoreUnused (title, message, items);
        return -1;
    }

    /** Closes the boxes open now, as if each had been answered by its last button:
        for a box whose news are over before the user has read them. */
    virtual void closeOpenBoxes() {}

    /** The instance in use: the installed one, else the default. Once the user has
        asked to quit, one that shows nothing and answers every box as cancelled. */
    static DesktopServices& current();

    /** Installs another instance (not owned); nullptr goes back to the default. */
    static void setCurrent (DesktopServices* services);

    /** The instance used when none is installed (not owned); nullptr for the console. */
    static void setDefault (DesktopServices* services);
};
