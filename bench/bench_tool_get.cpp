// SPDX-License-Identifier: GPL-3.0-or-later
// `zelphoran --demo get` as a person or a script runs it: the real program, from the
// process's start to its exit, on the demo desk (a silent port, two other makers'
// keyboards, the instrument answering after 2 ms as over USB).

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
/** Runs the program and returns its standard output; status receives its exit status.
    The time from the spawn to the return of waitpid is the process's own, where
    juce::ChildProcess would add the 2 ms steps of its polling. */
juce::String runTimed (const std::vector<std::string>& argv, int& status, double& elapsedMs)
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, fds[0]);

    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    pid_t pid = 0;
    const int spawned = posix_spawnp (&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (fds[1]);

    juce::MemoryOutputStream output;
    char buffer[4096];
    for (ssize_t n; (n = read (fds[0], buffer, sizeof (buffer))) > 0;)
        output.write (buffer, (size_t) n);
    close (fds[0]);

    status = -1;
    if (spawned == 0 && waitpid (pid, &status, 0) == pid)
        status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
    return output.toString();
}
} // namespace

int main()
{
    const auto tool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("zelphoran");
    const juce::TemporaryFile state;
    state.getFile().createDirectory();
    setenv ("XDG_STATE_HOME", state.getFile().getFullPathName().toRawUTF8(), 1);

    constexpr int runs = 30;
    // One Identity Request and nine settings reads, each answered after the desk's 2 ms.
    constexpr int roundTrips = 10;
    constexpr double answerDelayMs = 2.0;

    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        int status = -1;
        double elapsed = 0;
        const auto output = runTimed ({ tool.getFullPathName().toStdString(), "--demo", "get" }, status, elapsed);
        if (status != 0 || ! output.contains ("aftertouch-curve="))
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
    std::printf ("Target: at most 25 ms: %s\n", median <= 25.0 ? "met" : "NOT met");
    return 0;
}
