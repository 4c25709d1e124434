// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The millisecond counter that the keep-alive check compares time stamps with.

    It is juce::Time::getMillisecondCounter() unless a test has put another source
    in its place, so that a test can place an event at an exact millisecond.
*/
namespace Clock
{
    using Source = juce::uint32 (*)();

    juce::uint32 getMillisecondCounter();

    /** Replaces the source; nullptr restores the real counter. */
    void setSource (Source source);
}
