// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The message thread's waits while a step runs (an upload behind its progress
    window, the pauses of the update), handling messages as JUCE's modal loops do.

    JUCE's own (MessageManager::runDispatchLoopUntil, and so
    ThreadWithProgressWindow::runThread) look for a message, and when there is none
    sleep one millisecond and look again: the message thread wakes a thousand times a
    second for as long as the wait lasts. These sleep until a message comes
    (MessageQueue); a timer of their own brings one at least every checkMs to look
    again.
*/
namespace ModalLoop
{
    /** Handles messages while keepGoing() is true, looking at it at least every
        checkMs (0: only after each message, for a condition that only a message can
        change); also ends once the application's quit message was posted. */
    void runWhile (const std::function<bool()>& keepGoing, int checkMs = 50);

    /** Component::runModalLoop: the component modal until it leaves that state (a
        box's button, a cancel), then the keyboard focus back where it was; the
        component's modal result (0 when the quit message ended the wait). Sleeps
        while nothing happens, where JUCE's own loop looks every millisecond. */
    int runModal (juce::Component& component);

    /** Handles messages for that many milliseconds (or until the quit message). */
    void runFor (int milliseconds);

    /** ThreadWithProgressWindow::runThread: starts the window's thread and shows the
        window modally, until the thread has ended or the window was cancelled. */
    void runThread (juce::ThreadWithProgressWindow& window, juce::Thread::Priority priority);
}
