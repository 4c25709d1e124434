// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clock.h"

#include <atomic>

namespace
{
// Holds the replaceable time source; the release store and acquire load let one thread set it
// while others read the counter.
std::atomic<Clock::Source> currentSource { nullptr };
}

juce::uint32 Clock::getMillisecondCounter()
{
    if (auto source = currentSource.load (std::memory_order_acquire))
        return source();

    return juce::Time::getMillisecondCounter();
}

void Clock::setSource (Source source)
{
    currentSource.store (source, std::memory_order_release);
}
