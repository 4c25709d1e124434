// The single-instance rule with two real processes of the demo program (the same
// application object, wired to its simulated instrument).

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
juce::File demoProgram()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("ZelphoranDemo");
}

/** True once a top-level window with exactly this title exists on the display. */
bool windowExists (const juce::String& title, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    do
    {
        juce::ChildProcess search;
        if (search.start (juce::StringArray { "xdotool", "search", "--name", "^" + title + "$" })
            && search.readAllProcessOutput().trim().isNotEmpty())
            return true;
        juce::Thread::sleep (100);
    } while (juce::Time::getMillisecondCounter() < end);
    return false;
}
} // namespace

TEST (SingleInstance, ASecondLaunchEndsAndTheRunningInstanceShowsTheMultipleInstanceBox)
{
    ASSERT_TRUE (demoProgram().existsAsFile());

    juce::ChildProcess first;
    ASSERT_TRUE (first.start (demoProgram().getFullPathName(), 0));
    ASSERT_TRUE (windowExists ("Zelphoran Connection", 15000));
    juce::Thread::sleep (3000);   // its start-up search and settings read are over
    EXPECT_FALSE (windowExists ("Multiple instance", 0));

    juce::ChildProcess second;
    ASSERT_TRUE (second.start (demoProgram().getFullPathName(), 0));
    EXPECT_TRUE (second.waitForProcessToFinish (15000));
    EXPECT_EQ (second.getExitCode(), 0u);

    EXPECT_TRUE (windowExists ("Multiple instance", 10000));
    EXPECT_TRUE (first.isRunning());
    first.kill();
}
