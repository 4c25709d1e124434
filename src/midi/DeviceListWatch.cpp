// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceListWatch.h"

DeviceListWatch::DeviceListWatch (std::function<juce::StringArray()> lookFunction, std::function<void()> changedFunction)
    : juce::Thread ("MIDI devices"), look (std::move (lookFunction)), changed (std::move (changedFunction))
{
    // Subscribed before the first look: a device that comes in between is announced.
    news = News::make();
    last = look();
    startThread (juce::Thread::Priority::low);
}

DeviceListWatch::~DeviceListWatch()
{
    signalThreadShouldExit();
    if (news != nullptr)
        news->wake();
    notify();
    stopThread (2000);
}

void DeviceListWatch::run()
{
    while (news != nullptr && ! threadShouldExit())
    {
        if (! news->waitForNews())
        {
            if (threadShouldExit())
                return;
            break;   // the news broke down: looked at from now on
        }
        // A device announces its client and each port one after the other: one look
        // for them all.
        wait (20);
        if (threadShouldExit())
            return;
        compare();
    }
    poll();
}

void DeviceListWatch::compare()
{
    auto now = look();
    if (now != last)
    {
        last = std::move (now);
        changed();
    }
}

void DeviceListWatch::poll()
{
    // Four looks a second: a port that comes or goes is seen within a quarter of a
    // second, at the cost of two short queries of the system.
    while (! threadShouldExit())
    {
        wait (250);
        if (threadShouldExit())
            return;
        compare();
    }
}
