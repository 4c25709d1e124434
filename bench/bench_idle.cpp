// SPDX-License-Identifier: GPL-3.0-or-later
// What a program costs while it waits: the demo editor in each state a person leaves
// it in, and the tool's `monitor`, each measured for some seconds once it has settled,
// every thread by name with its CPU time and how often it woke (the kernel's count of
// the times it gave the CPU up to wait, in /proc/PID/task/*/status and schedstat).
//
//   bench_idle [--bin FOLDER] [--seconds S] [--settle S] [--only STATE,...]
//              [--wine] [--soak SECONDS]
//
// --bin        the programs to measure (default: the folder of this program)
// --wine       the Windows programs of FOLDER (ZelphoranDemo.exe, zelphoran.exe)
//              under Wine (scripts/wine-run.sh); Wine's own threads are counted apart:
//              the program's are those that carry a name of their own
// --timings    instead of the states: the editor's timings that the waits must keep,
//              in this process (the application object on the demo's desk): the
//              keep-alive (the last Active Sensing to the lamp out), an unplugged
//              port to the lamp out, the reconnection (the instrument back to the nine
//              settings shown), and the re-read (F5)
// --soak       instead of the states: the connected demo for SECONDS, its instrument
//              sending Active Sensing a hundred times as often as a real one (a second
//              of it stands for 100 s of the real instrument's); resident memory,
//              threads and open descriptors at the start and the end
//
// The threads that stand for the outside world are counted apart: the simulated
// instrument ("sim Zelphoran") and the virtual MIDI service's delivery thread, which
// stands for the system's MIDI driver ("virtual MIDI in"). The rest are the program's
// own; the goal is at most 20 wakes a second and 0.05 % of a core for all of them
// together. Runs on a display of its own (Xvfb with openbox).

#include "DesktopTestSupport.h"
#include "HeadlessApplication.h"
#include "PrivateDisplay.h"
#include "ScriptedDesktopServices.h"
#include "app/zelphoranEditorApplication.h"
#include "midi/MidiService.h"
#include "platform/Clock.h"
#include "sim/SimulatedDesk.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct Options
{
    juce::File bin;
    int seconds = 10;
    int settleSeconds = 3;
    juce::StringArray only;
    bool wine = false;
    int soakSeconds = 0;
    bool timings = false;
};

//==============================================================================
/** One thread as /proc tells it. */
struct Task
{
    juce::String name;
    juce::int64 cpuNs = 0;
    juce::int64 waits = 0;
};

juce::String readProc (const juce::String& path)
{
    // /proc files report no size: read them as a stream.
    juce::FileInputStream in { juce::File (path) };
    return in.openedOk() ? in.readEntireStreamAsString() : juce::String();
}

/** The program a process runs, as its command line names it (up to the first NUL). */
juce::String firstArgument (int pid)
{
    juce::MemoryBlock bytes;
    juce::FileInputStream in { juce::File ("/proc/" + juce::String (pid) + "/cmdline") };
    if (in.openedOk())
        in.readIntoMemoryBlock (bytes);
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t length = 0;
    while (length < bytes.getSize() && data[length] != 0)
        ++length;
    return juce::String::fromUTF8 (data, (int) length);
}

std::map<int, Task> tasksOf (int pid)
{
    std::map<int, Task> tasks;
    const juce::File folder ("/proc/" + juce::String (pid) + "/task");
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        const auto dir = entry.getFile().getFullPathName();
        const int tid = entry.getFile().getFileName().getIntValue();
        Task t;
        t.name = readProc (dir + "/comm").trim();
        t.cpuNs = readProc (dir + "/schedstat").upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
        t.waits = readProc (dir + "/status").fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false)
                      .getLargeIntValue();
        if (tid == pid)
            t.name = "main (message) thread";
        tasks[tid] = t;
    }
    return tasks;
}

/** Which group a thread belongs to: the outside world's stand-ins, Wine, or the program. */
juce::String groupOf (const juce::String& name, bool wineOwn)
{
    if (name == "sim Zelphoran")
        return "instrument";
    if (name == "virtual MIDI in")
        return "MIDI driver";
    // Wine's, and the graphics stack it loads (Mesa names its threads "llvmpipe-N" and
    // "<program>:disk$N"); the program's own threads carry no names under Wine.
    if (wineOwn || name.startsWithIgnoreCase ("wine") || name.startsWith ("llvmpipe") || name.contains (":disk$"))
        return "Wine";
    return "program";
}

struct Row
{
    juce::String name;
    juce::String group;
    int threads = 0;
    double wakesPerSecond = 0;
    double cpuPercent = 0;
};

struct Measurement
{
    juce::String state;
    std::vector<Row> rows;
    bool ok = false;
    juce::String problem;
};

Measurement measure (const juce::String& state, int pid, int seconds, bool wine)
{
    Measurement m;
    m.state = state;
    const auto before = tasksOf (pid);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (seconds * 1000);
    const auto after = tasksOf (pid);
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    if (after.empty())
    {
        m.problem = "the process ended";
        return m;
    }

    // Under Wine the program's threads are those that named themselves (JUCE names each
    // of its threads; the build passes the names on to Windows, and Wine to Linux); a
    // thread that Wine starts carries the process's name, or the name of the thread
    // that started it (Linux passes it on), which for the program's main thread is
    // JUCE's "JUCE Message Thread".
    const auto mainName = readProc ("/proc/" + juce::String (pid) + "/task/" + juce::String (pid) + "/comm").trim();
    const auto processName = readProc ("/proc/" + juce::String (pid) + "/comm").trim();
    auto isWines = [&] (int tid, const juce::String& name)
    {
        return wine && tid != pid && (name == mainName || name == processName || name.startsWith ("ZelphoranDemo.")
                                      || name.startsWith ("zelphoran.exe"));
    };

    std::map<juce::String, Row> byName;
    for (auto& [tid, t] : after)
    {
        const auto it = before.find (tid);
        const auto cpu = t.cpuNs - (it != before.end() ? it->second.cpuNs : 0);
        const auto waits = t.waits - (it != before.end() ? it->second.waits : 0);
        const bool winesOwn = isWines (tid, t.name);
        const auto key = (winesOwn ? "wine " : "") + t.name;
        auto& row = byName[key];
        row.name = winesOwn ? (t.name + " (Wine's)") : t.name;
        row.group = groupOf (t.name, winesOwn);
        row.threads += 1;
        row.wakesPerSecond += (double) waits / elapsed;
        row.cpuPercent += (double) cpu / 1e9 / elapsed * 100.0;
    }
    for (auto& [key, row] : byName)
        m.rows.push_back (row);
    std::sort (m.rows.begin(), m.rows.end(), [] (const Row& a, const Row& b)
               {
                   if (a.group != b.group)
                       return a.group > b.group;   // the program first
                   return a.wakesPerSecond > b.wakesPerSecond;
               });
    m.ok = true;
    return m;
}

void print (const Measurement& m)
{
    std::printf ("\n## %s\n", m.state.toRawUTF8());
    if (! m.ok)
    {
        std::printf ("not measured: %s\n", m.problem.toRawUTF8());
        return;
    }
    std::printf ("| thread | group | threads | wakes/s | CPU %% of a core |\n|---|---|---|---|---|\n");
    std::map<juce::String, Row> totals;
    for (auto& r : m.rows)
    {
        std::printf ("| %s | %s | %d | %.1f | %.3f |\n", r.name.toRawUTF8(), r.group.toRawUTF8(), r.threads,
                     r.wakesPerSecond, r.cpuPercent);
        auto& t = totals[r.group];
        t.threads += r.threads;
        t.wakesPerSecond += r.wakesPerSecond;
        t.cpuPercent += r.cpuPercent;
    }
    for (auto& [group, t] : totals)
        std::printf ("| **all of the %s's** | | %d | **%.1f** | **%.3f** |\n", group.toRawUTF8(), t.threads,
                     t.wakesPerSecond, t.cpuPercent);
    const auto& own = totals["program"];
    std::printf ("goal (the program's own threads at most 20 wakes/s and 0.05 %%): %s\n",
                 own.wakesPerSecond <= 20.0 && own.cpuPercent <= 0.05 ? "met" : "NOT met");
    std::fflush (stdout);
}

//==============================================================================
/** This run's own folder: its home, and the programs' logs. */
juce::File logFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench-idle-" + juce::String ((int) getpid()));
}

/** A program started for one state, its output in a log file; ended on every path. */
class Program final
{
public:
    Program (const Options& o, const juce::String& program, const juce::StringArray& arguments, const juce::String& logName)
        : options (o), log (logFolder().getChildFile (logName))
    {
        log.deleteFile();
        juce::StringArray command { "sh", "-c", "log=\"$1\"; shift; exec \"$@\" > \"$log\" 2>&1", "sh",
                                    log.getFullPathName() };
        if (options.wine)
            command.add (juce::File (ZELPHORAN_SOURCE_DIR).getChildFile ("scripts/wine-run.sh").getFullPathName());
        command.add (options.bin.getChildFile (program + (options.wine ? ".exe" : "")).getFullPathName());
        command.addArray (arguments);
        started = process.start (command, 0);
        programName = program;
    }

    ~Program()
    {
        if (const int id = pid(); id > 0)
        {
            ::kill (id, SIGTERM);
            DesktopTest::waitUntil ([id] { return ::kill (id, 0) != 0 || isZombie (id); }, 5000);
            ::kill (id, SIGKILL);
        }
        if (process.isRunning())
            process.kill();
        process.waitForProcessToFinish (5000);
    }

    bool waitForLine (const juce::String& text, int timeoutMs = 30000) const
    {
        return DesktopTest::waitUntil ([&] { return log.loadFileAsString().contains (text); }, timeoutMs);
    }

    /** The Linux process of the program: the shell execs the program (under Wine
        wine-run.sh, then Wine, which becomes the Windows program), so it is this
        benchmark's child, once its name is the program's. */
    int pid()
    {
        if (linuxPid > 0 || ! started)
            return linuxPid;
        return linuxPid = (int) processIdOfChild();
    }

    static juce::String winePrefix()
    {
        return juce::File (ZELPHORAN_SOURCE_DIR).getChildFile ("build/windows/wine").getFullPathName();
    }

    bool running() { return pid() > 0 && ::kill (pid(), 0) == 0 && ! isZombie (pid()); }

    juce::String output() const { return log.loadFileAsString(); }

private:
    static bool isZombie (int id)
    {
        return readProc ("/proc/" + juce::String (id) + "/stat").fromFirstOccurrenceOf (") ", false, false).startsWith ("Z");
    }

    juce::int64 processIdOfChild()
    {
        // The shell execs the program: its process id is the one the demo prints on its
        // first line; the tool prints none, so the shell's child is looked up by parent.
        juce::int64 found = 0;
        DesktopTest::waitUntil ([&]
        {
            for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
            {
                const int id = entry.getFile().getFileName().getIntValue();
                if (id <= 0)
                    continue;
                const auto stat = readProc ("/proc/" + juce::String (id) + "/stat");
                const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (") ", false, false), " ", "");
                // By the program its command line names (under Wine, the .exe's path): the
                // thread names change, and JUCE's message thread is the process's first.
                const auto command = firstArgument (id);
                const auto file = command.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
                const auto wanted = programName + (options.wine ? ".exe" : "");
                if (fields.size() > 1 && fields[1].getIntValue() == getpid() && file.equalsIgnoreCase (wanted))
                {
                    found = id;
                    return true;
                }
            }
            return false;
        }, 15000);
        return found;
    }

    const Options& options;
    juce::File log;
    juce::ChildProcess process;
    juce::String programName;
    bool started = false;
    int linuxPid = 0;
};

//==============================================================================
struct State
{
    juce::String key;
    juce::String title;
    juce::String program;
    juce::StringArray arguments;
    /** Brings the program into the state; false with a reason when it could not. */
    std::function<bool (Program&, juce::String& problem)> reach;
};

juce::String findWindow (Program&, const juce::String& title, int timeoutMs)
{
    // The display is this benchmark's own: every window on it is the program's.
    return DesktopTest::findWindow (title, timeoutMs);
}

const char* const readyLine = "Zelphoran demo: ready, connected and the nine settings shown";
const char* const mainTitle = "Zelphoran Connection";

std::vector<State> states (bool wine)
{
    return {
        { "connected", "connected, nothing happening", "ZelphoranDemo", {},
          [] (Program& p, juce::String& problem)
          {
              if (! p.waitForLine (readyLine))
                  return (problem = "no ready line"), false;
              return true;
          } },
        { "retry", "not connected, the retry box open (--unplugged)", "ZelphoranDemo", { "--unplugged" },
          [] (Program& p, juce::String& problem)
          {
              if (findWindow (p, "No instrument found", 30000).isEmpty())
                  return (problem = "no retry box"), false;
              return true;
          } },
        // Under Wine the editor takes some seconds more to show its settings.
        { "unplugged", "the \"Connection\" box open after an unplug (--unplug-after " + juce::String (wine ? 10 : 2) + ")",
          "ZelphoranDemo", { "--unplug-after", wine ? "10" : "2" },
          [] (Program& p, juce::String& problem)
          {
              if (! p.waitForLine (readyLine))
                  return (problem = "no ready line"), false;
              if (findWindow (p, "Connection", 30000).isEmpty())
                  return (problem = "no \"Connection\" box"), false;
              return true;
          } },
        { "monitor", "the MIDI Monitor open and idle", "ZelphoranDemo", {},
          [] (Program& p, juce::String& problem)
          {
              if (! p.waitForLine (readyLine))
                  return (problem = "no ready line"), false;
              const auto main = findWindow (p, mainTitle, 10000);
              DesktopTest::run ({ "xdotool", "windowactivate", "--sync", main });
              DesktopTest::run ({ "xdotool", "key", "--window", main, "ctrl+m" });
              // Xvfb repeats a key that xdotool leaves down 25 times a second: up, as a hand lets go.
              DesktopTest::run ({ "xdotool", "keyup", "ctrl", "m" });
              if (findWindow (p, "MIDI Monitor", 10000).isEmpty())
                  return (problem = "no MIDI Monitor window"), false;
              return true;
          } },
        { "minimized", "minimized", "ZelphoranDemo", {},
          [] (Program& p, juce::String& problem)
          {
              if (! p.waitForLine (readyLine))
                  return (problem = "no ready line"), false;
              const auto main = findWindow (p, mainTitle, 10000);
              DesktopTest::run ({ "xdotool", "windowminimize", "--sync", main });
              return true;
          } },
        { "tool-monitor", "`zelphoran --demo monitor` idle", "zelphoran", { "--demo", "monitor" },
          [] (Program& p, juce::String& problem)
          {
              if (! p.waitForLine ("Listening to"))
                  return (problem = "no \"Listening to\" line"), false;
              return true;
          } },
    };
}

//==============================================================================
juce::int64 residentKb (int pid)
{
    return readProc ("/proc/" + juce::String (pid) + "/status").fromFirstOccurrenceOf ("VmRSS:", false, false)
        .getLargeIntValue();
}

int countOf (const juce::String& folder)
{
    return juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*");
}

int soak (const Options& options)
{
    // A hundred times the real instrument's Active Sensing: a message every millisecond.
    Program p (options, "ZelphoranDemo", { "--active-sensing-every", "1" }, "bench-idle-soak.log");
    if (! p.waitForLine (readyLine))
    {
        std::printf ("soak: the demo never showed its settings\n%s\n", p.output().toRawUTF8());
        return 1;
    }
    juce::Thread::sleep (options.settleSeconds * 1000);
    const int pid = p.pid();
    auto look = [&] (const char* when)
    {
        const auto rss = residentKb (pid);
        const auto threads = (int) tasksOf (pid).size();
        const auto fds = countOf ("/proc/" + juce::String (pid) + "/fd");
        std::printf ("| %s | %lld | %d | %d |\n", when, (long long) rss, threads, fds);
        std::fflush (stdout);
        return std::make_tuple (rss, threads, fds);
    };
    std::printf ("soak: %d s of the connected demo with Active Sensing every millisecond (%.1f h of a real "
                 "instrument's 100 ms)\n\n| when | resident kB | threads | open descriptors |\n|---|---|---|---|\n",
                 options.soakSeconds, options.soakSeconds * 100.0 / 3600.0);
    const auto [rss0, threads0, fds0] = look ("start");
    const int step = juce::jmax (1, options.soakSeconds / 6);
    for (int t = step; t < options.soakSeconds; t += step)
    {
        juce::Thread::sleep (step * 1000);
        look ((juce::String (t) + " s").toRawUTF8());
    }
    juce::Thread::sleep ((options.soakSeconds - (options.soakSeconds - 1) / step * step) * 1000);
    const auto [rss1, threads1, fds1] = look ("end");
    if (! p.running())
    {
        std::printf ("soak: the demo ended\n");
        return 1;
    }
    const bool flat = rss1 - rss0 <= 1024 && threads1 <= threads0 && fds1 <= fds0;
    std::printf ("growth: %lld kB resident, %d threads, %d descriptors: %s\n", (long long) (rss1 - rss0),
                 threads1 - threads0, fds1 - fds0, flat ? "flat (goal met)" : "NOT flat");
    return flat ? 0 : 1;
}
//==============================================================================
/** Handles messages until condition holds, looking every millisecond; false after 10 s. */
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

juce::String spread (std::vector<double> ms)
{
    if (ms.empty())
        return "not measured";
    std::sort (ms.begin(), ms.end());
    return juce::String (ms.front(), 0) + " / " + juce::String (ms[ms.size() / 2], 0) + " / " + juce::String (ms.back(), 0);
}

int timings()
{
    HeadlessApplication::markStandalone();
    const juce::ScopedJuceInitialiser_GUI juce;

    SimulatedDesk::Options deskOptions;
    deskOptions.answerDelayMs = 2;   // as the demo's USB link
    SimulatedDesk desk (deskOptions);
    auto& instrument = *desk.getInstrument();
    ScriptedDesktopServices desktop;
    MidiService::setCurrent (&desk.getService());

    int shown = 0;
    zelphoranEditorApplication::settingsShownHandler = [&shown] { ++shown; };
    auto app = std::make_unique<zelphoranEditorApplication>();
    app->quitHandler = [] {};
    app->initialise ({});

    std::vector<double> keepAlive, unplugged, reconnection, reread;
    bool ok = app->isConnected();
    for (int run = 0; run < 5 && ok; ++run)
    {
        // Switched off, its port stays: only the silence tells.
        ok = pumpUntil ([&] { return app->isActiveSenseHeard(); });
        instrument.switchOff();
        ok = ok && pumpUntil ([&] { return !app->isConnected(); });
        keepAlive.push_back ((double)(Clock::getMillisecondCounter() - app->getLastActiveSense()));

        // Switched on again: its Active Sensing on the known port brings the search.
        auto start = juce::Time::getMillisecondCounterHiRes();
        const int before = shown;
        instrument.powerCycle();
        ok = ok && pumpUntil ([&] { return app->isConnected() && shown > before; });
        reconnection.push_back (juce::Time::getMillisecondCounterHiRes() - start);

        // Unplugged: its port leaves the lists.
        start = juce::Time::getMillisecondCounterHiRes();
        instrument.unplug();
        ok = ok && pumpUntil ([&] { return !app->isConnected(); });
        unplugged.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        instrument.plugInAgain();
        ok = ok && pumpUntil ([&] { return app->isConnected() && shown > before + 1; });

        start = juce::Time::getMillisecondCounterHiRes();
        app->readAgain();
        reread.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }

    std::printf ("timings of the editor on the demo's desk (answers 2 ms late), ms: least / median / most of %d\n\n"
                 "| timing | ms |\n|---|---|\n"
                 "| keep-alive: the last Active Sensing to the lamp out (limit 300) | %s |\n"
                 "| an unplugged port to the lamp out | %s |\n"
                 "| reconnection: switched on again to the nine settings shown | %s |\n"
                 "| re-read (F5): the nine settings read again | %s |\n",
                 (int) keepAlive.size(), spread (keepAlive).toRawUTF8(), spread (unplugged).toRawUTF8(),
                 spread (reconnection).toRawUTF8(), spread (reread).toRawUTF8());
    if (! ok)
        std::printf ("a step did not happen within 10 s (boxes: %s)\n", desktop.titles().joinIntoString (", ").toRawUTF8());

    app->shutdown();
    app.reset();
    zelphoranEditorApplication::settingsShownHandler = nullptr;
    MidiService::setCurrent (nullptr);
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    Options options;
    options.bin = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool more = i + 1 < argc;
        if (arg == "--bin" && more)
            options.bin = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--seconds" && more)
            options.seconds = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--settle" && more)
            options.settleSeconds = juce::jmax (0, juce::String (argv[++i]).getIntValue());
        else if (arg == "--only" && more)
            options.only = juce::StringArray::fromTokens (argv[++i], ",", "");
        else if (arg == "--wine")
            options.wine = true;
        else if (arg == "--timings")
            options.timings = true;
        else if (arg == "--soak" && more)
            options.soakSeconds = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else
        {
            std::printf ("usage: bench_idle [--bin FOLDER] [--seconds S] [--settle S] [--only STATE,...] [--wine] "
                         "[--soak SECONDS] [--timings]\nstates: connected retry unplugged monitor minimized tool-monitor\n");
            return arg == "--help" ? 0 : 2;
        }
    }

    if (! PrivateDisplay::use())
    {
        std::printf ("bench_idle: no Xvfb to run on\n");
        return 1;
    }

    // A home of its own: no single-instance lock, state or remembered choice of anyone else's.
    const auto home = logFolder();
    for (auto sub : { "runtime", "state", "config", "data" })
        home.getChildFile (sub).createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_RUNTIME_DIR", home.getChildFile ("runtime").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_STATE_HOME", home.getChildFile ("state").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    if (options.wine)
    {
        // Wine's prefix is the build's, made by its tests; its HOME is not ours.
        setenv ("WINEPREFIX", Program::winePrefix().toRawUTF8(), 1);
    }

    int status = 0;
    if (options.timings)
        status = timings();
    else if (options.soakSeconds > 0)
        status = soak (options);
    else
    {
        std::printf ("bench_idle: %s%s, %d s a state after %d s to settle\n",
                     options.bin.getFullPathName().toRawUTF8(), options.wine ? " (under Wine)" : "", options.seconds,
                     options.settleSeconds);
        for (auto& state : states (options.wine))
        {
            if (! options.only.isEmpty() && ! options.only.contains (state.key))
                continue;
            Program p (options, state.program, state.arguments, "bench-idle-" + state.key + ".log");
            Measurement m;
            juce::String problem;
            if (! state.reach (p, problem))
            {
                m.state = state.title;
                m.problem = problem + "; its output:\n" + p.output().trimEnd();
            }
            else
            {
                // The pointer rests off the program's windows, as a person's does while
                // they use another program: under Wine, a pointer over a window costs
                // some 35 wakes a second of the main thread (its mouse tracking looks
                // where the pointer is); on Linux X tells of a move.
                DesktopTest::run ({ "xdotool", "mousemove", "1270", "1010" });
                juce::Thread::sleep (options.settleSeconds * 1000);
                m = measure (state.title, p.pid(), options.seconds, options.wine);
            }
            print (m);
            if (! m.ok)
                status = 1;
        }
    }

    home.deleteRecursively();
    return status;
}
