// SPDX-License-Identifier: GPL-3.0-or-later
// A program that a test starts ends with the test, whichever way the test ends: a
// failed ASSERT that leaves it early, or the test process itself dying.

#include "ScopedChild.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** A file of /proc, which says it is empty until it is read. */
juce::String procFile (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::replace (text.begin(), text.end(), '\0', ' ');
    return juce::String (text);
}

/** The pid of the program named on the command line of a process whose parent is `parent`, or 0. */
int childRunning (int parent, const juce::String& argument)
{
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto pid = entry.getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto stat = procFile (entry.getChildFile ("stat"));
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        const auto commandLine = procFile (entry.getChildFile ("cmdline"));
        // Field 2 after the name is the state (Z: ended, not yet waited for), 3 the parent.
        if (fields[1] != "Z" && (parent == 0 || fields[2].getIntValue() == parent) &&
            commandLine.contains (argument))
            return pid;
    }
    return 0;
}

/** Waits up to five seconds until the program with the argument runs (or has gone). */
bool waitUntil (bool running, int parent, const juce::String& argument)
{
    for (int i = 0; i < 500; ++i)
    {
        if ((childRunning (parent, argument) != 0) == running)
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}

/** A sleep whose length names it among the processes of the machine. */
juce::String uniqueSleep()
{
    return juce::String (1000 + juce::Random::getSystemRandom().nextInt (8000)) + "." +
           juce::String (juce::Random::getSystemRandom().nextInt (1000000));
}

juce::String sleepLength;

void startAndFailAnAssert()
{
    ScopedChild child ({"sleep", sleepLength.toStdString()});
    ASSERT_TRUE (child.started());
    ASSERT_TRUE (waitUntil (true, getpid(), sleepLength));
    ASSERT_TRUE (false) << "a failed ASSERT after the start";
}
} // namespace

TEST (ScopedChild, AFailedAssertEndsTheProgramItStarted)
{
    sleepLength = uniqueSleep();
    EXPECT_FATAL_FAILURE (startAndFailAnAssert(), "a failed ASSERT after the start");
    EXPECT_TRUE (waitUntil (false, 0, sleepLength)) << "sleep " << sleepLength << " still runs";
}

TEST (ScopedChild, ATestProcessThatDiesTakesTheProgramWithIt)
{
    const auto length = uniqueSleep();
    const auto testProcess = fork();
    ASSERT_GE (testProcess, 0);
    if (testProcess == 0)
    {
        // A test process that crashes: no destructor runs.
        auto* child = new ScopedChild ({"sleep", length.toStdString()});
        juce::ignoreUnused (child);
        // Dies at once only once the program runs: the test below sees it run first.
        while (childRunning (getpid(), length) == 0)
            juce::Thread::sleep (10);
        ::kill (getpid(), SIGKILL);
    }

    int status = 0;
    ASSERT_EQ (waitpid (testProcess, &status, 0), testProcess);
    // The test process died of SIGKILL only after its program ran; that program's
    // parent is now another.
    EXPECT_TRUE (WIFSIGNALED (status));
    EXPECT_TRUE (waitUntil (false, 0, length)) << "sleep " << length << " still runs";
}
