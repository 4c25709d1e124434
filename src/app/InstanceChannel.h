// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    Tells the running instance of the program that it was started again.

    The running instance holds the user's InstanceLock and listens on a channel of the
    user's own (InstanceLock::channelName); a second launch finds the lock taken and
    sends its command line there before it ends. (JUCE's own rule cannot serve: on
    Linux it never tells the running instance, and its lock is shared by every user
    of the machine.) The listening thread sleeps until a launch comes: a Unix socket
    in the user's runtime folder on POSIX systems (InstanceChannelPosix.cpp; JUCE's
    named pipe there looks for data 33 times a second), a named pipe of the session on
    Windows (InstanceChannelWindows.cpp).
*/
class InstanceChannel final
{
public:
    using Handler = std::function<void (const juce::String& commandLine)>;

    /** Listens for later launches; handler is called on the message thread. */
    explicit InstanceChannel (Handler handler);
    ~InstanceChannel();

    /** In a second launch, once the lock was found taken: hands the running instance
        the command line; false if it could not be reached. */
    static bool passToRunningInstance (const juce::String& commandLine);

    /** Whether the application object should listen at all (set by the entry points,
        not by tests that make the application object in-process). */
    static bool enabled;

private:
    class Listener;
    static juce::String pipePath();

    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceChannel)
};
