// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimedWorker.h"

#include "platform/PromptStop.h"

#include <chrono>

TimedWorker::TimedWorker (const juce::String& name, Step s) : juce::Thread (name), step (std::move (s)) {}

TimedWorker::~TimedWorker()
{
    stop();
}

void TimedWorker::start()
{
    startThread (juce::Thread::Priority::high);
}

void TimedWorker::stop()
{
    signalThreadShouldExit();
    wake();
    stopPromptly (*this, ended, 2000);
}

void TimedWorker::wake()
{
    {
        const std::lock_guard<std::mutex> guard (wakeLock);
        woken = true;
    }
    wakeCondition.notify_one();
}

void TimedWorker::run()
{
    while (! threadShouldExit())
    {
        const double next = step();
        sleepUntil (std::min (next, juce::Time::getMillisecondCounterHiRes() + 1000.0));
    }
    ended.signal();
}

// A millisecond-resolution wait would add up to a millisecond to every delayed
// answer; the benchmarks time the host against answers due 1 ms after a packet.
void TimedWorker::sleepUntil (double dueMs)
{
    const auto waitMs = dueMs - juce::Time::getMillisecondCounterHiRes();
    std::unique_lock<std::mutex> guard (wakeLock);
    if (waitMs > 0 && ! woken)
        wakeCondition.wait_for (guard, std::chrono::microseconds ((juce::int64) (waitMs * 1000.0)),
                                [this] { return woken || threadShouldExit(); });
    woken = false;
}
