#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    Tells the running instance of the program that it was started again.

    JUCE's single-instance rule ends a second launch, but on Linux it never tells the
    instance that is running. The running instance therefore listens on a named pipe
    of its own in the user's runtime folder; a second launch sends its command line
    there before it ends.
*/
class InstanceChannel final
{
public:
    using Handler = std::function<void (const juce::String& commandLine)>;

    /** Listens for later launches; handler is called on the message thread. */
    explicit InstanceChannel (Handler handler);
    ~InstanceChannel();

    /** In a second launch: if an instance of the program is running, hands it the
        command line and returns true (this launch should then end). */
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
