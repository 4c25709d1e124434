// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    A thread that looks at a MIDI service's device lists four times a second and says
    when they differ from the last look: for services whose system tells nothing when
    a device comes or goes (JUCE 7.0.5's, WinMM's).
*/
class DeviceListWatch final : private juce::Thread
{
public:
    /** look gives the lists, as text that differs when a device came or went; changed
        is called on the watch's thread. Starts watching at once. */
    DeviceListWatch (std::function<juce::StringArray()> look, std::function<void()> changed);
    ~DeviceListWatch() override;

private:
    void run() override;

    std::function<juce::StringArray()> look;
    std::function<void()> changed;
    juce::StringArray last;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceListWatch)
};
