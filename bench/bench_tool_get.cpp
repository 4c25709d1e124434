// SPDX-License-Identifier: GPL-3.0-or-later
// `zelphoran --demo get` as a person or a script runs it: the real program, from the
// process's start to its exit, on the demo desk (a silent port, two other makers'
// keyboards, the instrument answering after 2 ms as over USB).

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main()
{
    const auto tool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("zelphoran");
    const juce::TemporaryFile state;
    state.getFile().createDirectory();

    constexpr int runs = 30;
    // One Identity Request and nine settings reads, each answered after the desk's 2 ms.
    constexpr int roundTrips = 10;
    constexpr double answerDelayMs = 2.0;

    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        juce::ChildProcess process;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (! process.start (juce::StringArray { "env", "XDG_STATE_HOME=" + state.getFile().getFullPathName(),
                                                 tool.getFullPathName(), "--demo", "get" }))
        {
            std::fprintf (stderr, "could not start %s\n", tool.getFullPathName().toRawUTF8());
            return 1;
        }
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (10000);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        if (process.getExitCode() != 0 || ! output.contains ("aftertouch-curve="))
        {
            std::fprintf (stderr, "zelphoran --demo get failed: %s\n", output.toRawUTF8());
            return 1;
        }
        if (i > 0)   // the first run pays for the cold caches
            times.push_back (elapsed);
    }
    state.getFile().deleteRecursively();

    std::sort (times.begin(), times.end());
    const auto median = times[times.size() / 2];
    std::printf ("zelphoran --demo get, process start to exit, %d runs: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
                 (int) times.size(), median, times.front(), times.back());
    std::printf ("  round trips: %d, of which the instrument's answers take %.0f ms\n", roundTrips, roundTrips * answerDelayMs);
    std::printf ("Target: at most 100 ms: %s\n", median <= 100.0 ? "met" : "NOT met");
    return 0;
}
