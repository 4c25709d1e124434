// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceListWatch.h"

DeviceListWatch::DeviceListWatch (std::function<juce::StringArray()> lookFunction, std::function<void()> changedFunction)
    : juce::Thread ("MIDI devices"), look (std::move (lookFunction)), changed (std::move (changedFunction))
{
    last = look();
    startThread (juce::Thread::Priority::low);
}

DeviceListWatch::~DeviceListWatch() { stopThread (2000); }

void DeviceListWatch::run()
{
    // Four looks a second: a port that comes or goes is seen within a quarter of a
    // second, at the cost of two short queries of the system.
    while (! threadShouldExit())
    {
        wait (250);
        if (threadShouldExit())
            return;
        auto now = look();
        if (now != last)
        {
            last = std::move (now);
            changed();
        }
    }
}
