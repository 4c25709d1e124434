// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

/**
    An application object that does nothing, for the programs around the editor:
    tests and benchmarks.

    Under X11, JUCE installs its forgiving error handlers only in a standalone
    application; without them a window opened on a display without a window manager
    ends the process at the first X error.
*/
class HeadlessApplication final : public juce::JUCEApplicationBase
{
public:
    explicit HeadlessApplication (const juce::String& applicationName);

    /** Marks the process as a standalone application, without an application object:
        for programs that make the real one themselves. Call before JUCE starts. */
    static void markStandalone();

    /** Marks the process as a standalone application and makes the object, which must
        live while JUCE does. Call before JUCE starts. */
    static std::unique_ptr<HeadlessApplication> install (const juce::String& applicationName);

    const juce::String getApplicationName() override { return name; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

private:
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadlessApplication)
};
