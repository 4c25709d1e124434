// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>

/**
    A thread that does what is due, then sleeps until the next thing is: it calls its
    step, which does what is due now and returns when it wants to be called again (on
    the clock of Time::getMillisecondCounterHiRes), and sleeps until then, a second at
    most, or until wake().

    The simulated instrument's answers, its timers and its Active Sensing all run on one.
*/
class TimedWorker final : private juce::Thread
{
public:
    using Step = std::function<double()>;

    /** name: the thread's, at most 15 characters (Linux sets no longer one at all,
        and tools such as top and the benchmarks then see the process's name). */
    TimedWorker (const juce::String& name, Step step);
    /** Stops it. */
    ~TimedWorker() override;

    /** Starts calling the step, at a high priority. */
    void start();

    /** Ends the current sleep at once: something may be due sooner. Any thread may
        call it, also before start(). */
    void wake();

    /** Asks the thread to end and waits up to two seconds for it. */
    void stop();

private:
    void run() override;
    void sleepUntil (double dueMs);

    const Step step;
    std::mutex wakeLock;
    std::condition_variable wakeCondition;
    juce::WaitableEvent ended;   // signalled as run() returns
    bool woken = false;

    JUCE_DECLARE_NON_COPYABLE (TimedWorker)
};
