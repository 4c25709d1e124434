// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    The message thread's queue, for the waits that handle messages while they wait (a
    settings read, the editor's modal steps).

    JUCE's MessageManager::runDispatchLoopUntil looks for a message, and when there
    is none sleeps one millisecond and looks again: a wait through it wakes a
    thousand times a second, and sees what it waits for up to a millisecond late.
    These handle what is there, or sleep until something comes. One source per
    message loop family (MessageQueueJuceQueue.cpp: Linux and Windows, where JUCE has
    a blocking wait of its own; MessageQueueMac.cpp), chosen by the build. Call them
    on the message thread only.
*/
namespace MessageQueue
{
    /** Handles a message waiting on the queue, if there is one; never sleeps. */
    void handlePending();

    /** Waits for the next message (of any kind: a timer's, a window's) and handles it. */
    void handleNext();

    /** Whether the application's quit message has been posted: from then on JUCE's
        modal loops return at once, and so should every wait that handles messages. */
    bool quitPosted();
}
