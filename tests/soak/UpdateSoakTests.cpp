// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware updates through many faults in a row, editor path and tool path, against
// the simulated instrument, with every fault drawn from a seed.
//
// Each run draws an image, where the instrument starts (normal firmware or its
// loader), how its reboot goes (quick, slow, never ending), what happens to single
// acknowledgements (lost, late, duplicated, garbled, damaged, for another counter,
// oversized), rejections (FE, a few times or past the updater's limit), a line that
// loses or damages messages in both directions, an unplug and maybe a replug at a
// random moment, and Cancel (editor) or Ctrl-C (tool) at a random moment. After each
// run it checks:
//   - success is said only when the loader's image equals the file's payload byte for
//     byte and the loader saw no protocol violation from the computer;
//   - the run ended within its bound (below);
//   - after a failed run, a plain update with no faults completes from wherever the
//     instrument was left (a person plugs it in again, or switches it off and on when
//     its reboot never ended);
//   - no port is left open and no thread left running.
// A failing run prints its seed. ZELPHORAN_SOAK_SEED and ZELPHORAN_SOAK_RUNS repeat a
// run or make a longer soak by hand:
//   ZELPHORAN_SOAK_SEED=1234 ZELPHORAN_SOAK_RUNS=1 zelphoran_soak_tests --gtest_filter=*Tool*
//
// The bound of one update, from the time-outs and retry limits of the update:
//   search            <= P * (10 + 4) * 100 ms          (P output ports; 5 attempts, the
//                                                        first 10 looks, then one look each)
//   prepare           <= 2 searches + reboot wait + 5 * (100 ms + search)
//   upload            <= (packets + 2) * 16 * ack time-out  (each message sent at most 16
//                                                        times, each send waited for at most
//                                                        the time-out)
//   plus 5 s for windows, boxes and the machine.

#include "DisplayCheck.h"
#include "FirmwareTestSupport.h"
#include "cli/ZelphoranTool.h"
#include "firmware/HWUpdater.h"
#include "protocol/HWDetector.h"
#include "platform/QuitRequest.h"
#include "ScopedGlobals.h"
#include "ScriptedDesktopServices.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <tlhelp32.h>
#else
 #include <dirent.h>
#endif

using namespace FirmwareTest;

namespace
{
constexpr int ackTimeoutMs = 400;
constexpr int rebootWaitMs = 300;
constexpr int lookMs = 100, looksPerSearch = 14, reconnectAttempts = 5;

const juce::String firmwareName (ZELPHORAN_FIRMWARE_FILE);

juce::int64 envNumber (const char* name, juce::int64 fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.containsOnly ("0123456789") && text.isNotEmpty() ? text.getLargeIntValue() : fallback;
}

#if JUCE_WINDOWS
/** Windows names no threads to other code: the threads of this process by number. */
juce::StringArray threadNames()
{
    juce::StringArray names;
    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry { sizeof (entry) };
    for (bool more = Thread32First (snapshot, &entry); more; more = Thread32Next (snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            names.add ("thread " + juce::String ((int) entry.th32ThreadID));
    CloseHandle (snapshot);
    return names;
}

int threadCount()
{
    return threadNames().size();
}
#else
juce::StringArray threadNames()
{
    juce::StringArray names;
    for (auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());
    names.sort (false);
    return names;
}

int threadCount()
{
    int n = 0;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
            n += entry->d_name[0] != '.';
        closedir (dir);
    }
    return n;
}
#endif

/** The timer thread that the editor's windows start, once it runs. */
bool timerThreadStarted (int threadsBefore)
{
#if JUCE_WINDOWS
    return threadCount() > threadsBefore;
#else
    juce::ignoreUnused (threadsBefore);
    return threadNames().contains ("JUCE Timer");
#endif
}

/** Everything drawn for one run. */
struct Plan
{
    juce::int64 seed = 0;
    size_t imageSize = 1;
    bool startInLoader = false;
    enum class Reboot { quick, slow, never } reboot = Reboot::quick;
    int rebootDelayMs = 100;
    int answerDelayMs = 0;
    std::map<int, SimulatedZelphoran::AckFault> ackFaults;
    std::map<int, int> rejections;
    VirtualMidiService::LineFaults line;
    int unplugAtMs = -1, replugAfterMs = -1;
    int cancelAtMs = -1;

    int packets() const { return (int) ((imageSize + 27) / 28); }

    static Plan draw (juce::int64 seed)
    {
        // Neighbouring seeds start JUCE's linear congruential generator on neighbouring
        // sequences: mixed first (splitmix64), each run draws on its own.
        auto z = (juce::uint64) seed + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        juce::Random r ((juce::int64) (z ^ (z >> 31)));
        Plan p;
        p.seed = seed;
        p.imageSize = (size_t) (1 + r.nextInt (40 * 28));
        p.startInLoader = r.nextInt (10) < 3;
        const int reboot = r.nextInt (20);
        p.reboot = reboot < 13 ? Reboot::quick : reboot < 18 ? Reboot::slow : Reboot::never;
        p.rebootDelayMs = p.reboot == Reboot::quick ? 20 + r.nextInt (300) : 300 + r.nextInt (6000);
        p.answerDelayMs = r.nextInt (4);

        const SimulatedZelphoran::AckFault kinds[] = {
            SimulatedZelphoran::AckFault::drop,     SimulatedZelphoran::AckFault::wrongCounter,
            SimulatedZelphoran::AckFault::garble,   SimulatedZelphoran::AckFault::oversized,
            SimulatedZelphoran::AckFault::late,     SimulatedZelphoran::AckFault::duplicated,
            SimulatedZelphoran::AckFault::damaged };
        const int faultPercent = r.nextInt (4) == 0 ? 0 : 2 + r.nextInt (9);
        for (int k = 1; k <= p.packets(); ++k)
        {
            if (r.nextInt (100) < faultPercent)
                p.ackFaults[k] = kinds[r.nextInt ((int) std::size (kinds))];
            if (r.nextInt (100) < faultPercent)
                p.rejections[k] = r.nextInt (30) == 0 ? 16 + r.nextInt (4) : 1 + r.nextInt (3);
        }

        if (r.nextInt (10) < 3)
        {
            p.line.lossChance = r.nextInt (4) * 0.01;
            p.line.damageChance = r.nextInt (6) * 0.01;
            p.line.seed = r.nextInt64();
        }
        if (r.nextInt (100) < 15)
        {
            p.unplugAtMs = r.nextInt (3000);
            p.replugAfterMs = r.nextInt (3) == 0 ? -1 : r.nextInt (1500);
        }
        if (r.nextInt (100) < 15)
            p.cancelAtMs = r.nextInt (4000);
        return p;
    }

    juce::String describe() const
    {
        juce::String s;
        s << "seed " << seed << ": image " << (int) imageSize << " bytes (" << packets() << " packets), "
          << (startInLoader ? "starts in its loader" : "starts in its firmware") << ", reboot "
          << (reboot == Reboot::quick ? "quick" : reboot == Reboot::slow ? "slow" : "never ending") << " ("
          << rebootDelayMs << " ms), " << (int) ackFaults.size() << " acknowledgement faults, "
          << (int) rejections.size() << " rejected packets, line loss " << line.lossChance << " damage "
          << line.damageChance << ", unplug at " << unplugAtMs << " ms replug after " << replugAfterMs
          << " ms, cancel at " << cancelAtMs << " ms";
        return s;
    }

    /** The longest this update may take, in milliseconds, for a desk of `ports` outputs. */
    double boundMs (int ports) const
    {
        const double search = ports * looksPerSearch * lookMs;
        const double prepare = 2 * search + rebootWaitMs + reconnectAttempts * (lookMs + search);
        const double upload = (packets() + 2) * (double) LPC23XXUpdater::maxRejectionsInARow * ackTimeoutMs;
        return prepare + upload + 5000;
    }
};

/** Counts what the soak drew and met, for its closing lines. */
struct Tally
{
    int runs = 0, succeeded = 0, failed = 0, recovered = 0, endLost = 0;
    int ackFaults = 0, rejections = 0, lineRuns = 0, unplugs = 0, replugs = 0, cancels = 0;
    int slowReboots = 0, neverReboots = 0, inLoader = 0, linesLost = 0, linesDamaged = 0;
    double longestMs = 0;

    juce::String describe() const
    {
        juce::String s;
        s << runs << " updates: " << succeeded << " said success, " << failed << " failed (" << recovered
          << " finished by a plain update); success with the unanswered end message lost: " << endLost
          << "; drawn: " << ackFaults << " acknowledgement faults, " << rejections << " rejected packets, "
          << lineRuns << " runs on a faulty line (" << linesLost << " messages lost, " << linesDamaged
          << " damaged), " << unplugs << " unplugs (" << replugs << " plugged in again), " << cancels
          << " cancels, " << slowReboots << " slow and " << neverReboots << " never-ending reboots, " << inLoader
          << " starts in the loader; longest run " << juce::String (longestMs / 1000.0, 1) << " s";
        return s;
    }
};

/** Plays the plan's timed events (unplug, replug, cancel) from a thread of its own. */
class Saboteur final : public juce::Thread
{
public:
    Saboteur (const Plan& p, SimulatedZelphoran& i, std::function<void()> c)
        : juce::Thread ("soak saboteur"), plan (p), instrument (i), cancel (std::move (c))
    {
        startThread();
    }
    ~Saboteur() override { stopThread (5000); }

    void run() override
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto waitUntil = [&] (double at) {
            while (! threadShouldExit() && juce::Time::getMillisecondCounterHiRes() - start < at)
                wait (5);
            return ! threadShouldExit();
        };

        std::vector<std::pair<int, int>> events; // time, what
        if (plan.unplugAtMs >= 0)
        {
            events.push_back ({ plan.unplugAtMs, 0 });
            if (plan.replugAfterMs >= 0)
                events.push_back ({ plan.unplugAtMs + plan.replugAfterMs, 1 });
        }
        if (plan.cancelAtMs >= 0)
            events.push_back ({ plan.cancelAtMs, 2 });
        std::sort (events.begin(), events.end());

        for (auto& [at, what] : events)
        {
            if (! waitUntil (at))
                return;
            if (what == 0) instrument.unplug();
            else if (what == 1) instrument.plugInAgain();
            else cancel();
        }
    }

private:
    const Plan& plan;
    SimulatedZelphoran& instrument;
    std::function<void()> cancel;
};

/** Clicks the upload window's Cancel once asked to, as soon as the window is up. */
class CancelButton final : private juce::Timer
{
public:
    CancelButton() { startTimer (10); }
    ~CancelButton() override { stopTimer(); }

    std::atomic<bool> wanted { false };

private:
    void timerCallback() override
    {
        if (! wanted)
            return;
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        if (window == nullptr || window->getName() != "Firmware update:")
            return;
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
            {
                wanted = false;
                button->triggerClick();
                return;
            }
    }
};

enum class Path { tool, editor };

/** One desk per run: the instrument alone on a virtual service, the firmware file. */
class Desk
{
public:
    explicit Desk (const Plan& p) : plan (p)
    {
        dir = folder.getFile();
        dir.createDirectory();
        firmware = dir.getChildFile (firmwareName);
        payload = makeImage (plan.imageSize, (juce::uint32) plan.seed);
        writeFirmwareFile (firmware, payload);
        MidiService::setCurrent (&service);
        instrument = std::make_unique<SimulatedZelphoran> (service, "Zelphoran MIDI 1");
        instrument->setAutoRestartAfterUploadMs (50);
    }

    ~Desk()
    {
        instrument.reset();
        MidiService::setCurrent (nullptr);
        dir.deleteRecursively();
    }

    void applyFaults()
    {
        if (plan.startInLoader)
            instrument->startInLoader();
        instrument->setRebootDelayMs (plan.rebootDelayMs);
        instrument->setNeverReturnAfterReboot (plan.reboot == Plan::Reboot::never);
        instrument->setAnswerDelayMs (plan.answerDelayMs);
        for (auto& [k, fault] : plan.ackFaults)
            instrument->setAckFault (k, fault);
        for (auto& [k, times] : plan.rejections)
            instrument->rejectPacket (k, times);
        service.setLineFaults (instrument->getDeviceId(), plan.line);
    }

    void clearFaults()
    {
        instrument->clearLoaderFaults();
        instrument->setAnswerDelayMs (0);
        instrument->setRebootDelayMs (100);
        service.setLineFaults (instrument->getDeviceId(), {});
        // A person finds the instrument as the run left it: unplugged, or hanging in a
        // reboot that never ends, and puts that right first; one still restarting is
        // given the time its restart takes.
        waitUntil ([this] { return instrument->getMode() != SimulatedZelphoran::Mode::rebooting; },
                   plan.rebootDelayMs + 1000);
        if (instrument->getMode() == SimulatedZelphoran::Mode::off)
            instrument->powerCycle();
    }

    /** Runs one update on the path; true when success was said. */
    bool update (Path path, juce::String& said)
    {
        if (path == Path::tool)
        {
            ZelphoranTool::Context context;
            juce::CriticalSection lock;
            context.out = [&] (const juce::String& t) { const juce::ScopedLock sl (lock); said << t; };
            context.err = [&] (const juce::String& t) { const juce::ScopedLock sl (lock); said << t; };
            context.midi = &service;
            context.programFolder = dir;
            // No question, and the same version again: every run is an upload.
            const int status = ZelphoranTool::run ({ "update", "--yes", "--force" }, context);
            said << "\nexit status " << status << "\n";
            return status == ZelphoranTool::done || said.contains ("transferred whole");
        }

        ScriptedDesktopServices boxes;
        auto file = firmware;
        const bool result = HWUpdater::Update (&file);
        for (auto& box : boxes.boxes)
            said << box.title << ": " << box.message << "\n";
        return result || boxes.titles().contains ("Firmware update: complete");
    }

    const Plan& plan;
    juce::TemporaryFile folder;
    juce::File dir, firmware;
    juce::MemoryBlock payload;
    VirtualMidiService service;
    std::unique_ptr<SimulatedZelphoran> instrument;
};

/** The checks after every update; empty when all hold. */
juce::String brokenInvariants (Desk& desk, bool success, int violationsBefore, int threadsBefore)
{
    juce::StringArray broken;
    auto& instrument = *desk.instrument;
    const auto violations = instrument.getProtocolViolations();

    if (success)
    {
        if (instrument.getUploadedImage() != desk.payload)
            broken.add ("success said, but the loader holds " + juce::String ((int) instrument.getUploadedImage().getSize())
                        + " bytes that are not the payload's " + juce::String ((int) desk.payload.getSize()));
        if (violations.size() != violationsBefore)
            broken.add ("success said, but the loader saw: "
                        + violations.joinIntoString ("; ", violationsBefore, violations.size() - violationsBefore));
    }

    if (HWUpdater::mInput != nullptr || HWUpdater::mOutput != nullptr || desk.service.getNumOpenInputs() != 0
        || desk.service.getNumOpenOutputs() != 0)
        broken.add ("a port was left open");
    if (HWUpdater::mUpdater.IsUpdating())
        broken.add ("the upload still runs");

    // A thread that has returned may take a moment to be gone from the process.
#if JUCE_WINDOWS
    // Windows (and Wine) start pool threads of their own now and then, which nothing
    // tells apart from ours: threads are counted on Linux only.
    juce::ignoreUnused (threadsBefore);
#else
    if (! waitUntil ([&] { return threadCount() <= threadsBefore; }, 3000))
        broken.add ("threads left running: " + juce::String (threadCount() - threadsBefore) + " ("
                    + threadNames().joinIntoString (", ") + ")");
#endif

    return broken.joinIntoString ("\n");
}

void soak (Path path, juce::int64 defaultRuns)
{
    const auto seed = envNumber ("ZELPHORAN_SOAK_SEED", 20261217);
    const auto runs = envNumber ("ZELPHORAN_SOAK_RUNS", defaultRuns);
    const ScopedGlobals globals;
    LPC23XXUpdater::setAckTimeoutMs (ackTimeoutMs);
    LPC23XXUpdater::setRebootWaitMs (rebootWaitMs);
    HWDetector::diagnosticLines = false;
    Tally tally;

    for (juce::int64 i = 0; i < runs; ++i)
    {
        const auto plan = Plan::draw (seed + i);
        Desk desk (plan);
        desk.applyFaults();

        const int threadsBefore = threadCount();
        const int violationsBefore = 0;

        // Cancel is the upload window's button in the editor, Ctrl-C for the tool.
        auto button = path == Path::editor ? std::make_unique<CancelButton>() : nullptr;
        std::function<void()> cancel = [b = button.get()]
        {
            if (b != nullptr)
                b->wanted = true;
            else
                QuitRequest::setPending (true);
        };

        juce::String said;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bool success;
        {
            Saboteur saboteur (plan, *desk.instrument, cancel);
            success = desk.update (path, said);
        }
        button.reset();
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        QuitRequest::setPending (false);

        ++tally.runs;
        tally.longestMs = juce::jmax (tally.longestMs, elapsed);
        tally.ackFaults += (int) plan.ackFaults.size();
        tally.rejections += (int) plan.rejections.size();
        tally.lineRuns += plan.line.lossChance > 0 || plan.line.damageChance > 0;
        tally.linesLost += desk.service.getMessagesLost();
        tally.linesDamaged += desk.service.getMessagesDamaged();
        tally.unplugs += plan.unplugAtMs >= 0;
        tally.replugs += plan.unplugAtMs >= 0 && plan.replugAfterMs >= 0;
        tally.cancels += plan.cancelAtMs >= 0;
        tally.slowReboots += ! plan.startInLoader && plan.reboot == Plan::Reboot::slow;
        tally.neverReboots += ! plan.startInLoader && plan.reboot == Plan::Reboot::never;
        tally.inLoader += plan.startInLoader;

        auto broken = brokenInvariants (desk, success, violationsBefore, threadsBefore);
        if (elapsed > plan.boundMs (1))
            broken << "\nthe run took " << (int) elapsed << " ms, over its bound of " << (int) plan.boundMs (1) << " ms";

        if (success)
        {
            ++tally.succeeded;
            tally.endLost += ! desk.instrument->isUploadComplete();
        }
        else if (broken.isEmpty())
        {
            // From wherever the instrument was left, a plain update finishes the job.
            ++tally.failed;
            desk.clearFaults();
            const int violationsNow = desk.instrument->getProtocolViolations().size();
            juce::String saidAgain;
            const bool again = desk.update (path, saidAgain);
            QuitRequest::setPending (false);
            if (! again)
                broken << "a plain update after the failed run did not complete:\n" << saidAgain;
            else
                ++tally.recovered;
            const auto more = brokenInvariants (desk, again, violationsNow, threadsBefore);
            if (more.isNotEmpty())
                broken << "\nafter the plain update: " << more;
        }
        else
        {
            ++tally.failed;
        }

        if (broken.isNotEmpty())
        {
            ADD_FAILURE() << "soak run failed; repeat it with ZELPHORAN_SOAK_SEED=" << plan.seed
                          << " ZELPHORAN_SOAK_RUNS=1\n" << plan.describe() << "\n" << broken << "\nwhat was said:\n" << said;
            break;
        }
    }

    std::printf ("soak (%s path, seed %lld): %s\n", path == Path::tool ? "tool" : "editor", (long long) seed,
                 tally.describe().toRawUTF8());
}
} // namespace

TEST (UpdateSoak, ToolPath)
{
    soak (Path::tool, 24);
}

TEST (UpdateSoak, EditorPath)
{
    ASSERT_TRUE (DisplayCheck::available());

    // The timer thread that the editor's windows start stays for good: start it first.
    // It starts from the message loop, once a timer is asked for.
    struct Nothing final : juce::Timer { void timerCallback() override {} } nothing;
    const int threadsBefore = threadCount();
    nothing.startTimer (1000);
    ASSERT_TRUE (waitUntil ([&] { return timerThreadStarted (threadsBefore); }, 5000));
    soak (Path::editor, 12);
}
