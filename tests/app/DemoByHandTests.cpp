// The demo program used as a person uses it: a real process on the display, clicked
// with xdotool at the pixel places of its controls. The simulated instrument reports
// every setting it takes on the demo's standard output; screenshots are left in the
// test output folder.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>

namespace
{
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) ? process.readAllProcessOutput() : juce::String();
}

juce::String findWindow (const juce::String& title, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    do
    {
        auto ids = run ({ "xdotool", "search", "--name", "^" + title + "$" }).trim();
        if (ids.isNotEmpty())
            return ids.upToFirstOccurrenceOf ("\n", false, false);
        juce::Thread::sleep (100);
    } while (juce::Time::getMillisecondCounter() < end);
    return {};
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    do
    {
        if (condition())
            return true;
        juce::Thread::sleep (50);
    } while (juce::Time::getMillisecondCounter() < end);
    return false;
}

bool waitForLine (const juce::File& log, const juce::String& line, int timeoutMs = 10000)
{
    return waitUntil ([&] { return log.loadFileAsString().contains (line); }, timeoutMs);
}

int linesStartingWith (const juce::File& log, const juce::String& start)
{
    int count = 0;
    for (auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
        count += line.startsWith (start) ? 1 : 0;
    return count;
}

/** Waits until the instrument has been found `searches` times in all and the modal
    detection window is gone, so that clicks reach the main window. */
bool waitForConnection (const juce::File& log, int searches)
{
    return waitUntil ([&]
    {
        return linesStartingWith (log, "Device family member2 : 1 ") >= searches
            && findWindow ("Checking connection with Zelphoran synthesizer", 0).isEmpty();
    }, 30000);
}
} // namespace

TEST (DemoByHand, LeversKnobsAndTheLampWorkOnTheRealWindow)
{
    const auto demo = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("ZelphoranDemo");
    const juce::File output (ZELPHORAN_TEST_OUTPUT_DIR);
    output.createDirectory();
    const auto log = output.getChildFile ("demo-by-hand.log");
    log.deleteFile();

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "sh", "-c", "exec \"$0\" > \"$1\" 2>/dev/null",
                                                    demo.getFullPathName(), log.getFullPathName() }, 0));

    const auto window = findWindow ("Zelphoran Connection", 15000);
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (waitForConnection (log, 1));
    juce::Thread::sleep (500);   // the settings read: clicks during it would work too, but change what it shows

    juce::StringArray geometry;
    geometry.addLines (run ({ "xdotool", "getwindowgeometry", "--shell", window }));
    int left = 0, top = 0;
    for (auto& line : geometry)
    {
        if (line.startsWith ("X="))
            left = line.substring (2).getIntValue();
        if (line.startsWith ("Y="))
            top = line.substring (2).getIntValue();
    }

    auto click = [&] (int cx, int cy)
    {
        run ({ "xdotool", "mousemove", juce::String (left + cx), juce::String (top + cy), "click", "1" });
    };
    auto shoot = [&] (const juce::String& name)
    {
        run ({ "import", "-window", "root", output.getChildFile (name).getFullPathName() });
    };

    shoot ("demo-connected.png");

    // The tab content starts below the 30-pixel tab bar.
    click (439 + 14, 30 + 106 + 32);                   // LFO key retrigger: on -> off
    EXPECT_TRUE (waitForLine (log, "setting 0F is now 0"));
    click (80 + 168 + 33, 30 + 220 + 16 + 32);         // receive channel: All -> channel 1
    EXPECT_TRUE (waitForLine (log, "setting 05 is now 0"));
    click (80 + 42 + 33, 30 + 220 + 17 + 32);          // transmit channel: 3 -> 4
    EXPECT_TRUE (waitForLine (log, "setting 07 is now 3"));
    click (381 + 58 + 14, 30 + 98 + 129 + 32);         // note priority: Last -> Low
    EXPECT_TRUE (waitForLine (log, "setting 0B is now 1"));
    shoot ("demo-after-clicks.png");

    click (768 + 12, 15);                              // the lamp: search and read again
    ASSERT_TRUE (waitForConnection (log, 2));
    juce::Thread::sleep (500);
    click (381 + 58 + 14, 30 + 98 + 129 + 32);         // still connected: Low -> High
    EXPECT_TRUE (waitForLine (log, "setting 0B is now 2"));
    shoot ("demo-after-connect.png");

    EXPECT_TRUE (process.isRunning());
    process.kill();
}
