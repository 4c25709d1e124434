// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    One editor per user: held by the running instance for its whole life, so that a
    second launch of the same user finds it taken and hands its command line over
    (InstanceChannel) instead of opening a second window. Other users, and other test
    runs with folders of their own, are not in the way.

    The lock lives in the user's runtime folder on POSIX systems (InstanceLockPosix.cpp)
    and is a named mutex of the user's session on Windows (InstanceLockWindows.cpp).
*/
class InstanceLock final
{
public:
    InstanceLock() = default;
    /** Releases the lock if it was taken. */
    ~InstanceLock();

    /** Takes the lock without waiting; false when another instance of this user holds
        it (or it cannot be made, in which case nothing is in the way either: true). */
    bool tryAcquire();

    /** The name of the channel the running instance listens on, for this user alone:
        a pipe in the runtime folder, or a pipe of the user's session on Windows. */
    static juce::String channelName();

    /** Lets the running instance come to the front when this launch asks it to. */
    static void allowRunningInstanceToComeForward();

private:
    juce::pointer_sized_int handle = -1;   // a descriptor, or a Windows mutex

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLock)
};
