// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    juce::Thread::stopThread looks every 2 ms whether the thread has ended, so a short
    program that stops two threads at its end spends 4 ms asleep (the command-line
    tool's `get` takes some 25). A thread whose run() signals `ended` as its last step
    is stopped here the moment it has: asked to exit and woken, waited for through the
    event, then its last microseconds in JUCE's hands yielded to.
*/
inline void stopPromptly (juce::Thread& thread, juce::WaitableEvent& ended, int timeoutMs)
{
    thread.signalThreadShouldExit();
    thread.notify();
    if (thread.isThreadRunning() && ended.wait (timeoutMs))
        for (int i = 0; i < 100000 && thread.isThreadRunning(); ++i)
            juce::Thread::yield();
    thread.stopThread (timeoutMs);
}
