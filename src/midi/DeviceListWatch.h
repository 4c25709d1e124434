// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/**
    A thread that says when a MIDI service's device lists differ from the last look.

    Where the system announces devices that come and go (ALSA's sequencer, on its
    announce port: DeviceListWatchAlsa.cpp) the thread sleeps until an announcement
    comes, and looks then. Where it tells nothing (WinMM, JUCE 7.0.5's CoreMIDI:
    DeviceListWatchPolled.cpp), or the announcements cannot be had, it looks four
    times a second. The build picks the file (ZELPHORAN_DEVICE_NEWS).
*/
class DeviceListWatch final : private juce::Thread
{
public:
    /** look gives the lists, as text that differs when a device came or went; changed
        is called on the watch's thread. Starts watching at once. */
    DeviceListWatch (std::function<juce::StringArray()> look, std::function<void()> changed);
    ~DeviceListWatch() override;

    /** The system's news of its devices: sleeps until some may have come. */
    class News;

private:
    void run() override;
    /** Looks, and calls changed when the lists differ from the last look. */
    void compare();
    /** Four looks a second, until the thread is told to end. */
    void poll();

    std::function<juce::StringArray()> look;
    std::function<void()> changed;
    juce::StringArray last;
    std::unique_ptr<News> news;   // null where the system tells nothing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceListWatch)
};

/** What each family gives: waitForNews() sleeps until a device may have come or gone
    (true) or the watch ends or the news broke down (false); wake() ends a wait. */
class DeviceListWatch::News
{
public:
    virtual ~News() = default;
    virtual bool waitForNews() = 0;
    virtual void wake() = 0;

    /** The family's news, or null when the system tells nothing (then the lists are polled). */
    static std::unique_ptr<News> make();
};
