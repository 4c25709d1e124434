// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware upload speed and CPU use against the simulated instrument's loader.
//
//   BM_UploadImmediate    512 KiB, the loader answering at once: wall time, packets per
//                         second, process CPU, and the upload worker's CPU per packet
//                         (target: at most 20 us of our own overhead per packet).
//   BM_UploadAnswerAfter1ms  the same with every acknowledgement 1 ms late: the ratio
//                         of the wall time to packets x 1 ms (target: at most 1.03).
//   BM_UpdateOtherThreadsCpu/KiB/monitor  the editor's whole update (needs DISPLAY):
//                         CPU of every thread but the worker and the instrument while
//                         the upload runs, in percent of one core (target: at most
//                         5 %), with the MIDI monitor closed (0) and open (1).
//   BM_TurnaroundAgainstBareLoop/D  the upload worker side by side with a bare
//                         stop-and-wait loop (a plain std::thread woken through a
//                         condition variable, no JUCE thread, no lock of the
//                         updater's) over the same virtual service and simulated
//                         loader, the acknowledgements D ms late: per packet, the time
//                         from an acknowledgement arriving on the input callback to the
//                         next packet handed to the output port (median and 99th
//                         percentile, in us), and the whole upload's time against the
//                         bare loop's (targets: median at most 20 us; at 1 ms, at most
//                         1.05 times the bare loop).

#include "FirmwareTestSupport.h"
#include "ScopedEnvironment.h"
#include "ScopedGlobals.h"
#include "app/zelphoranEditorApplication.h"
#include "container/CryptedFileWriter.h"
#include "firmware/HWUpdater.h"
#include "firmware/LPC23XXUpdater.h"
#include "midi/VirtualMidiService.h"
#include "HeadlessApplication.h"
#include "ScriptedDesktopServices.h"
#include "protocol/SysexData.h"
#include "sim/SimulatedZelphoran.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/resource.h>
#include <thread>

namespace
{
constexpr size_t imageSize = 512 * 1024;
const juce::String workerName ("LPC23XX updater");
const juce::String instrumentName ("sim Zelphoran");

juce::MemoryBlock makeImage (size_t size)
{
    juce::MemoryBlock image (size);
    juce::uint32 seed = 7;
    for (size_t i = 0; i < size; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        static_cast<juce::uint8*> (image.getData())[i] = (juce::uint8) (seed >> 16);
    }
    return image;
}

double packetsOf (size_t size) { return (double) ((size + 27) / 28); }

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1e-6;
}

/** One thread of this process as /proc tells it: its name, the CPU time it has run
    and how often it gave the CPU up to wait (what wakes a thread is what costs). */
struct TaskStat
{
    juce::String name;
    double cpuSeconds = 0;
    juce::int64 waits = 0;
};

/** Every thread of this process now, by thread id. */
std::map<juce::String, TaskStat> taskStats()
{
    std::map<juce::String, TaskStat> tasks;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                           juce::File::findDirectories))
    {
        const auto task = entry.getFile();
        // The first field of schedstat is the time run on a CPU, in nanoseconds.
        const auto ns = task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false)
                            .getLargeIntValue();
        const auto waits = task.getChildFile ("status").loadFileAsString()
                               .fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false).getLargeIntValue();
        tasks[task.getFileName()] = { task.getChildFile ("comm").loadFileAsString().trim(), (double) ns * 1e-9, waits };
    }
    return tasks;
}

/** The upload worker's CPU seconds now. */
double workerCpuNow()
{
    double seconds = 0;
    for (auto& [id, t] : taskStats())
        if (t.name == workerName)
            seconds += t.cpuSeconds;
    return seconds;
}

/** The loader with its ports wired to an updater of the benchmark's own. */
struct Rig final : private MidiInputPortCallback
{
    VirtualMidiService service;
    SimulatedZelphoran instrument { service };
    LPC23XXUpdater updater;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;

    Rig()
    {
        instrument.setActiveSensingPeriodMs (0);
        instrument.startInLoader();
        input = service.openInput (0, this);
        output = service.openOutput (0);
        input->start();
    }

    ~Rig() override
    {
        updater.abandon();
        input->stop();
        output.reset();
        input.reset();
    }

    /** Uploads; workerCpu receives the worker's CPU seconds, sampled while it lives
        (its thread is gone once the upload has ended). */
    bool upload (const juce::MemoryBlock& image, double& workerCpu)
    {
        juce::MemoryInputStream stream (image, false);
        if (! updater.StartUpdate (output.get(), &stream))
            return false;
        workerCpu = 0;
        while (updater.IsUpdating())
        {
            juce::Thread::sleep (2);
            workerCpu = juce::jmax (workerCpu, workerCpuNow());
        }
        return updater.HasCompleted();
    }

    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        if (message.getRawDataSize() > 8 && message.getRawData()[8] == 0x04)
            updater.AckReceived (message);
    }
};

void runUpload (benchmark::State& state, int answerDelayMs)
{
    Rig rig;
    rig.instrument.setAnswerDelayMs (answerDelayMs);
    const auto image = makeImage (imageSize);
    const double packets = packetsOf (imageSize);

    double wall = 0, cpu = 0, worker = 0;
    for (auto _ : state)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        double workerCpu = 0;
        if (! rig.upload (image, workerCpu))
            state.SkipWithError ("the upload did not complete");

        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) * 1e-3;
        state.SetIterationTime (seconds);
        wall += seconds;
        cpu += processCpuSeconds() - cpuBefore;
        worker += workerCpu;
    }

    const auto n = (double) state.iterations();
    state.counters["packets"] = packets;
    state.counters["packets_per_s"] = packets * n / wall;
    state.counters["wall_us_per_packet"] = wall / n / packets * 1e6;
    state.counters["process_cpu_s"] = cpu / n;
    state.counters["worker_cpu_us_per_packet"] = worker / n / packets * 1e6;
    if (answerDelayMs > 0)
        state.counters["ratio_to_floor"] = (wall / n) / (packets * answerDelayMs * 1e-3);
}

void BM_UploadImmediate (benchmark::State& state) { runUpload (state, 0); }
void BM_UploadAnswerAfter1ms (benchmark::State& state) { runUpload (state, 1); }

/** The CPU time of each of this process's threads while the upload worker lives,
    sampled from a thread of its own every 25 milliseconds (a thread that ends
    before the upload's end, the progress window's, is counted up to its last sample). */
class UploadCpuSampler final
{
public:
    UploadCpuSampler() : sampler ([this] { sampleUntilStopped(); }) {}

    ~UploadCpuSampler()
    {
        stop = true;
        sampler.join();
    }

    struct Thread
    {
        juce::String name;
        TaskStat atStart, atEnd;
    };

    /** Per thread, once the sampler has stopped: its CPU at the upload's start and end. */
    std::map<juce::String, Thread> threads() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return window;
    }

    double uploadSeconds() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return (lastSeen - firstSeen) * 1e-3;
    }

private:
    std::atomic<bool> stop { false };
    mutable std::mutex lock;
    std::map<juce::String, Thread> window;   // by thread id
    double firstSeen = 0, lastSeen = 0;
    std::thread sampler;

    void sampleUntilStopped()
    {
        juce::Thread::setCurrentThreadName ("cpu sampler");
        bool started = false;
        std::map<juce::String, TaskStat> previous;
        while (! stop)
        {
            auto now = taskStats();
            const bool worker = std::any_of (now.begin(), now.end(), [] (auto& t) { return t.second.name == workerName; });

            const std::lock_guard<std::mutex> guard (lock);
            const auto ms = juce::Time::getMillisecondCounterHiRes();
            for (auto& [id, t] : now)
            {
                if (! worker)
                    break;
                // From the last look before the worker started: a thread seen then
                // counts from there, a newer one from nothing.
                auto found = window.find (id);
                if (found == window.end())
                {
                    const auto before = started ? previous.end() : previous.find (id);
                    found = window.emplace (id, Thread { t.name, TaskStat { t.name }, {} }).first;
                    if (before != previous.end())
                        found->second.atStart = before->second;
                }
                found->second.atEnd = t;
            }
            if (worker)
            {
                firstSeen = started ? firstSeen : ms;
                lastSeen = ms;
                started = true;
            }
            previous = std::move (now);
            std::this_thread::sleep_for (std::chrono::milliseconds (25));
        }
    }
};

/** The editor's whole update (Arg 0: image KiB; Arg 1: the MIDI monitor open), through the
    application object on the simulated instrument, with its main window, its progress
    window and whatever else the editor runs meanwhile. The CPU of every thread but the
    upload worker and the simulated instrument, while the worker lives, in percent of
    one core (target: at most 5 %), and the upload's time (with the monitor open, as
    fast as without). The virtual service's delivery thread, which stands for the
    system's MIDI driver, counts among the editor's. */
void BM_UpdateOtherThreadsCpu (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs a display (DISPLAY) for the editor's windows");
        return;
    }

    const ScopedGlobals globals;
    const juce::TemporaryFile stateFolder;
    ScopedEnvironment environment;
    environment.set ("XDG_STATE_HOME", stateFolder.getFile().getFullPathName().toRawUTF8());

    juce::TemporaryFile file (".zfw");
    FirmwareTest::writeFirmwareFile (file.getFile(), FirmwareTest::makeImage ((size_t) state.range (0) * 1024));
    zelphoranEditorApplication::setFirmwareFileForTesting (file.getFile());

    VirtualMidiService service;
    MidiService::setCurrent (&service);
    {
        SimulatedZelphoran instrument (service, "Zelphoran MIDI 1");
        instrument.setAnswerDelayMs (1);
        instrument.setRebootDelayMs (200);
        ScriptedDesktopServices boxes;
        boxes.onBox = [&] (const ScriptedDesktopServices::Box& box)
        {
            if (box.title == "Firmware update: complete")
                instrument.restart();
        };

        auto app = std::make_unique<zelphoranEditorApplication>();
        app->quitHandler = [] {};
        app->initialise ({});
        if (!app->isConnected())
            state.SkipWithError ("the editor did not connect");
        if (state.range (1) != 0)
            app->showMidiMonitor();

        double others = 0, upload = 0;
        for (auto _ : state)
        {
            std::map<juce::String, UploadCpuSampler::Thread> threads;
            {
                UploadCpuSampler sampler;
                // As the firmware tab's button asks for it: a step of the editor's own,
                // which its watcher leaves alone.
                app->actionListenerCallback ("FIRM ");
                juce::Thread::sleep (20);
                threads = sampler.threads();
                upload = sampler.uploadSeconds();
            }
            if (upload <= 0)
                state.SkipWithError ("the upload did not run");
            state.SetIterationTime (upload);

            // What each thread used, and how often it woke (what wakes is what costs).
            for (auto& [id, t] : threads)
            {
                const auto used = t.atEnd.cpuSeconds - t.atStart.cpuSeconds;
                if (t.name != workerName && ! t.name.startsWith (instrumentName) && t.name != "cpu sampler")
                    others += used;
                if (used > 0.0005)
                    std::printf ("  %-16s %-6s %8.1f ms CPU %7.0f wakes/s\n", t.name.toRawUTF8(), id.toRawUTF8(), used * 1e3,
                                 (double) (t.atEnd.waits - t.atStart.waits) / upload);
            }
        }

        for (auto& title : boxes.titles())
            std::printf ("  box: %s\n", title.toRawUTF8());
        state.counters["others_cpu_percent_of_core"] = 100.0 * others / upload;
        state.counters["upload_s"] = upload;
        app->shutdown();
        app.reset();
    }
    MidiService::setCurrent (nullptr);
}

//==============================================================================
using SteadyClock = std::chrono::steady_clock;

juce::int64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (SteadyClock::now().time_since_epoch()).count();
}

/** When each acknowledgement arrived on the input callback and each message was
    handed to the output port. One message is in flight at a time, so the two lists
    alternate: send 0 (the start), ack 0, send 1, ack 1, ... */
struct HandOffTimes
{
    std::vector<juce::int64> acks, sends;

    void reset (size_t capacity)
    {
        acks.clear();
        sends.clear();
        acks.reserve (capacity);
        sends.reserve (capacity);
    }

    /** Acknowledgement k to the next message handed to the port, in microseconds. */
    std::vector<double> turnaroundsUs() const
    {
        std::vector<double> t;
        for (size_t k = 0; k < acks.size() && k + 1 < sends.size(); ++k)
            t.push_back ((double) (sends[k + 1] - acks[k]) * 1e-3);
        return t;
    }
};

/** The port to the instrument, noting when each message is handed to it. */
class StampingOutput final : public MidiOutputPort
{
public:
    StampingOutput (MidiOutputPort& p, HandOffTimes& t) : port (p), times (t) {}

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        times.sends.push_back (nowNs());
        return port.sendMessageNow (message);
    }

    juce::String getName() const override { return port.getName(); }

private:
    MidiOutputPort& port;
    HandOffTimes& times;
};

/** The floor: the same exchange as the upload worker's (start, packets built from a
    stream, end, each packet sent when the acknowledgement with its counter came), run
    by a plain thread that sleeps on a condition variable. */
class BareLoop final
{
public:
    /** The acknowledgement, on the MIDI input thread. */
    void acknowledged (const juce::MidiMessage& message)
    {
        SysexData data;
        if (! data.fill (message) || data.mFrameLength < 9)
            return;

        juce::uint8 status = 0xfd;
        int length = data.mFrame[7];
        if (length > 0 && length <= LPC23XXUpdater::packetSize)
        {
            unsigned char decoded[LPC23XXUpdater::packetSize];
            data.DecodeData (decoded, length, 9, data.mFrameLength - 11);
            status = decoded[0];
        }

        {
            const std::lock_guard<std::mutex> guard (lock);
            ackCounter = data.mFrame[6];
            ackStatus = status;
            acked = true;
        }
        woken.notify_one();
    }

    /** Uploads the image; true when every packet was accepted and the end sent. */
    bool upload (MidiOutputPort& output, const juce::MemoryBlock& image)
    {
        bool ok = false;
        std::thread worker ([&]
        {
            juce::MemoryInputStream stream (image, false);
            auto packetsLeft = (juce::int64) ((image.getSize() + 27) / 28);

            SysexBuilder::static_request_counter = 0;
            int expected = 0;
            output.sendMessageNow (SysexBuilder (0x01, nullptr, 0, 0x01, false).toMidiMessage());

            for (;;)
            {
                int counter = -1;
                juce::uint8 status = 0;
                {
                    std::unique_lock<std::mutex> guard (lock);
                    if (! woken.wait_for (guard, std::chrono::seconds (10), [this] { return acked; }))
                        return;
                    acked = false;
                    counter = ackCounter;
                    status = ackStatus;
                }

                if (counter != expected || (status != 0x00 && status != 0xfd))
                    continue;

                expected = SysexBuilder::static_request_counter;
                if (packetsLeft == 0)
                {
                    output.sendMessageNow (SysexBuilder (0x02, nullptr, 0, 0x01, false).toMidiMessage());
                    ok = true;
                    return;
                }

                unsigned char buffer[LPC23XXUpdater::packetSize];
                const int n = stream.read (buffer, LPC23XXUpdater::packetSize);
                const SysexBuilder packet (0x03, buffer, (unsigned char) n, 0x01, true);
                output.sendMessageNow (packet.toMidiMessage());
                --packetsLeft;
            }
        });
        worker.join();
        return ok;
    }

private:
    std::mutex lock;
    std::condition_variable woken;
    bool acked = false;
    int ackCounter = -1;
    juce::uint8 ackStatus = 0;
};

/** The loader, its ports, and the two senders that take turns on them. */
struct SideBySideRig final : private MidiInputPortCallback
{
    VirtualMidiService service;
    SimulatedZelphoran instrument { service };
    LPC23XXUpdater updater;
    BareLoop bare;
    HandOffTimes times;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> port;
    std::unique_ptr<StampingOutput> output;
    std::atomic<bool> toBareLoop { false };

    SideBySideRig()
    {
        instrument.setActiveSensingPeriodMs (0);
        instrument.startInLoader();
        input = service.openInput (0, this);
        port = service.openOutput (0);
        output = std::make_unique<StampingOutput> (*port, times);
        input->start();
    }

    ~SideBySideRig() override
    {
        updater.abandon();
        input->stop();
        output.reset();
        port.reset();
        input.reset();
    }

    /** Time of one upload in seconds, from the start message handed to the port to the
        end message; a negative value if it did not complete. */
    double upload (const juce::MemoryBlock& image, bool throughBareLoop)
    {
        times.reset (image.getSize() / 28 + 8);
        toBareLoop = throughBareLoop;
        bool ok = false;

        if (throughBareLoop)
        {
            ok = bare.upload (*output, image);
        }
        else
        {
            juce::MemoryInputStream stream (image, false);
            if (updater.StartUpdate (output.get(), &stream))
            {
                while (updater.IsUpdating())
                    juce::Thread::sleep (1);
                ok = updater.HasCompleted();
            }
        }

        if (! ok || times.sends.size() < 2 || ! waitForLoader())
            return -1.0;
        return (double) (times.sends.back() - times.sends.front()) * 1e-9;
    }

    /** The end message needs no answer: the loader may still be taking it. */
    bool waitForLoader()
    {
        for (int i = 0; i < 1000 && ! instrument.isUploadComplete(); ++i)
            juce::Thread::sleep (1);
        return instrument.isUploadComplete();
    }

    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        if (message.getRawDataSize() <= 8 || message.getRawData()[8] != 0x04)
            return;

        times.acks.push_back (nowNs());
        if (toBareLoop)
            bare.acknowledged (message);
        else
            updater.AckReceived (message);
    }
};

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) juce::jlimit (0.0, (double) values.size() - 1.0, p * (double) (values.size() - 1) + 0.5);
    return values[index];
}

void BM_TurnaroundAgainstBareLoop (benchmark::State& state)
{
    const int delayMs = (int) state.range (0);
    constexpr size_t packets = 2000;
    constexpr int rounds = 3;

    SideBySideRig rig;
    rig.instrument.setAnswerDelayMs (delayMs);
    const auto image = makeImage (packets * 28);

    for (auto _ : state)
    {
        std::vector<double> ours, floor, ourWall, floorWall;

        // Taking turns, so that whatever else the machine does falls on both alike.
        for (int round = 0; round < rounds; ++round)
        {
            for (const bool throughBareLoop : { false, true })
            {
                const auto seconds = rig.upload (image, throughBareLoop);
                if (seconds < 0)
                {
                    state.SkipWithError ("an upload did not complete");
                    return;
                }

                const auto t = rig.times.turnaroundsUs();
                auto& into = throughBareLoop ? floor : ours;
                into.insert (into.end(), t.begin(), t.end());
                (throughBareLoop ? floorWall : ourWall).push_back (seconds);
            }
        }

        const auto ourSeconds = percentile (ourWall, 0.5), floorSeconds = percentile (floorWall, 0.5);
        state.SetIterationTime (ourSeconds);
        state.counters["updater_median_us"] = percentile (ours, 0.5);
        state.counters["updater_p99_us"] = percentile (ours, 0.99);
        state.counters["bare_median_us"] = percentile (floor, 0.5);
        state.counters["bare_p99_us"] = percentile (floor, 0.99);
        state.counters["updater_upload_ms"] = ourSeconds * 1e3;
        state.counters["bare_upload_ms"] = floorSeconds * 1e3;
        state.counters["ratio_to_bare"] = ourSeconds / floorSeconds;

        std::printf ("  %d ms: updater median %.1f us, p99 %.1f us, upload %.1f ms | bare loop median %.1f us, "
                     "p99 %.1f us, upload %.1f ms | ratio %.3f\n",
                     delayMs, percentile (ours, 0.5), percentile (ours, 0.99), ourSeconds * 1e3,
                     percentile (floor, 0.5), percentile (floor, 0.99), floorSeconds * 1e3, ourSeconds / floorSeconds);
        std::fflush (stdout);
    }
}

} // namespace

BENCHMARK (BM_UploadImmediate)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_UploadAnswerAfter1ms)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_UpdateOtherThreadsCpu)->Args ({ 128, 0 })->Args ({ 128, 1 })->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_TurnaroundAgainstBareLoop)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    // The editor needs JUCE's GUI, with the main thread as the message thread, and
    // JUCE told that this is a standalone application for its forgiving X error
    // handlers; the benchmark makes the editor's application object itself.
    HeadlessApplication::markStandalone();
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
