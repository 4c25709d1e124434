// Firmware upload speed and CPU use against the simulated instrument's loader.
//
//   BM_UploadImmediate    512 KiB, the loader answering at once: wall time, packets per
//                         second, process CPU, and the upload worker's CPU per packet
//                         (target: at most 20 us of our own overhead per packet).
//   BM_UploadAnswerAfter1ms  the same with every acknowledgement 1 ms late: the ratio
//                         of the wall time to packets x 1 ms (target: at most 1.03).
//   BM_UpdateOtherThreadsCpu  a whole update with its progress window (needs DISPLAY):
//                         CPU of every thread but the worker and the instrument, in
//                         percent of one core (target: at most 5 %).

#include "container/CryptedFileWriter.h"
#include "firmware/HWUpdater.h"
#include "firmware/LPC23XXUpdater.h"
#include "midi/VirtualMidiService.h"
#include "platform/HeadlessApplication.h"
#include "platform/ScriptedDesktopServices.h"
#include "sim/SimulatedZelphoran.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <sys/resource.h>

namespace
{
constexpr size_t imageSize = 512 * 1024;
const juce::String workerName ("LPC23XX updater");
const juce::String instrumentName ("simulated Zelp");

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

/** CPU seconds of this process's threads, split by name: [worker, instrument, others]. */
struct ThreadCpu
{
    double worker = 0, instrument = 0, others = 0;
    std::map<juce::String, double> byName;

    static ThreadCpu now()
    {
        ThreadCpu cpu;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                               juce::File::findDirectories))
        {
            const auto task = entry.getFile();
            const auto name = task.getChildFile ("comm").loadFileAsString().trim();
            // The first field of schedstat is the time run on a CPU, in nanoseconds.
            const auto ns = task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false)
                                .getLargeIntValue();
            const double seconds = (double) ns * 1e-9;

            if (name.startsWith (workerName.substring (0, 15)))
                cpu.worker += seconds;
            else if (name.startsWith (instrumentName))
                cpu.instrument += seconds;
            else
                cpu.others += seconds;

            cpu.byName[name] += seconds;
        }
        return cpu;
    }
};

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
            workerCpu = juce::jmax (workerCpu, ThreadCpu::now().worker);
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

void BM_UpdateOtherThreadsCpu (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs a display (DISPLAY) for the progress window");
        return;
    }

    VirtualMidiService service;
    MidiService::setCurrent (&service);
    {
        SimulatedZelphoran instrument (service);
        instrument.startInLoader();
        instrument.setAnswerDelayMs (1);
        ScriptedDesktopServices boxes;

        const size_t size = (size_t) state.range (0) * 1024;
        const auto image = makeImage (size);
        const auto bytes = CryptedFileWriter::encipherFirmware (image.getData(), image.getSize(), 0);
        juce::TemporaryFile temp (".zfw");
        temp.getFile().replaceWithData (bytes.getData(), bytes.getSize());
        auto file = temp.getFile();

        double others = 0, wall = 0;
        for (auto _ : state)
        {
            const auto before = ThreadCpu::now();
            const auto start = juce::Time::getMillisecondCounterHiRes();

            if (! HWUpdater::Update (&file))
                state.SkipWithError ("the update did not complete");

            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) * 1e-3;
            state.SetIterationTime (seconds);
            wall += seconds;
            const auto after = ThreadCpu::now();
            others += after.others - before.others;

            for (auto& [name, total] : after.byName)
            {
                const auto it = before.byName.find (name);
                const auto used = total - (it != before.byName.end() ? it->second : 0.0);
                if (used > 0.001)
                    std::printf ("  %-16s %8.1f ms CPU\n", name.toRawUTF8(), used * 1e3);
            }
        }

        state.counters["others_cpu_percent_of_core"] = 100.0 * others / wall;
    }
    MidiService::setCurrent (nullptr);
}

} // namespace

BENCHMARK (BM_UploadImmediate)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_UploadAnswerAfter1ms)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_UpdateOtherThreadsCpu)->Arg (128)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    // The progress window needs JUCE's GUI, with the main thread as the message thread,
    // and an application object for JUCE's forgiving X error handlers.
    const auto app = HeadlessApplication::install ("bench_upload");
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
