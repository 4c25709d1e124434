#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The two things the program asks of the desktop: modal message boxes and the
    default web browser.

    Every box and every browser launch goes through the current instance, so that
    tests can install a scripted one. The default instance shows JUCE's native boxes
    and launches the system browser. Call only on the message thread.
*/
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    /** A modal box with one OK button; returns when the user has closed it. */
    virtual void showMessageBox (juce::MessageBoxIconType icon,
                                 const juce::String& title,
                                 const juce::String& message) = 0;

    /** A modal OK / Cancel box; true when the user chose OK. */
    virtual bool showOkCancelBox (juce::MessageBoxIconType icon,
                                  const juce::String& title,
                                  const juce::String& message) = 0;

    /** Opens the URL in the user's default browser; true if a browser was started. */
    virtual bool launchInDefaultBrowser (const juce::URL& url) = 0;

    /** The instance in use: the native one unless another was installed. Once the
        user has asked to quit, one that shows nothing and answers every box as
        cancelled. */
    static DesktopServices& current();

    /** Installs another instance (not owned); nullptr goes back to the native one. */
    static void setCurrent (DesktopServices* services);
};

/** The real desktop: JUCE's native message boxes and the system browser. */
class NativeDesktopServices final : public DesktopServices
{
public:
    void showMessageBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override;
    bool showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override;
    bool launchInDefaultBrowser (const juce::URL&) override;
};
