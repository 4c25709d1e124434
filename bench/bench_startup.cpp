// SPDX-License-Identifier: GPL-3.0-or-later
// From start to the window showing the nine settings: the real application object
// on the virtual MIDI service, laid out as the demo program lays it out (a silent
// device, two keyboards of other makers, then the instrument answering at once).
// Needs a display (the main window is shown): run under Xvfb when there is none.

#include "app/zelphoranEditorApplication.h"
#include "cli/ZelphoranTool.h"
#include "midi/MidiService.h"
#include "HeadlessApplication.h"
#include "ScriptedDesktopServices.h"
#include "sim/SimulatedDesk.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace
{
// What detection spends waiting by its own rules with this layout: the silent port
// is given up after 1.1 s, the other makers' and the instrument's replies are seen
// at the first 100 ms look.
constexpr double detectionWaitsMs = 1100.0 + 100.0 + 100.0 + 100.0;

void startUpToNineSettings (benchmark::State& state)
{
    // The demo program's desk, its instrument answering at once: the figure is the
    // program's own time, not the simulated USB link's.
    SimulatedDesk desk;
    auto& service = desk.getService();
    auto& instrument = *desk.getInstrument();
    ScriptedDesktopServices desktop;
    MidiService::setCurrent (&service);

    double totalMs = 0;
    for (auto _ : state)
    {
        instrument.clearReceived();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        auto app = std::make_unique<zelphoranEditorApplication>();
        app->initialise ({});

        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        totalMs += elapsed;
        state.SetIterationTime (elapsed / 1000.0);

        if (!app->isConnected() || !desktop.boxes.empty())
            state.SkipWithError ("the instrument was not found or a box was shown");

        app->shutdown();
        app.reset();
    }

    MidiService::setCurrent (nullptr);
    const double meanMs = totalMs / (double) state.iterations();
    state.counters["start_to_settings_ms"] = meanMs;
    state.counters["beyond_detection_waits_ms"] = meanMs - detectionWaitsMs;
}
BENCHMARK (startUpToNineSettings)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

// The command-line tool's `get` on the same desk: the search, then the nine reads.
void toolGetNineSettings (benchmark::State& state)
{
    SimulatedDesk desk;

    ZelphoranTool::Context context;
    juce::String output;
    context.out = [&] (const juce::String& text) { output << text; };
    context.err = [&] (const juce::String& text) { output << text; };
    context.midi = &desk.getService();

    double totalMs = 0;
    for (auto _ : state)
    {
        output.clear();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const int status = ZelphoranTool::run ({ "get" }, context);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        totalMs += elapsed;
        state.SetIterationTime (elapsed / 1000.0);

        if (status != 0 || ! output.contains ("aftertouch-curve="))
            state.SkipWithError ("the tool did not read the nine settings");
    }

    // The tool's own search asks every port at once and needs none of the editor's waits.
    state.counters["get_ms"] = totalMs / (double) state.iterations();
}
BENCHMARK (toolGetNineSettings)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace

int main (int argc, char** argv)
{
    HeadlessApplication::markStandalone();
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    std::printf ("Peak resident memory: %.1f MB (target: under 80 MB)\n", (double) usage.ru_maxrss / 1024.0);
    std::printf ("Target: under 500 ms beyond the detection's own waits (%.0f ms here) for the editor's start-up;\n"
                 "        the tool's get as a process is measured by bench_tool_get\n", detectionWaitsMs);
    return 0;
}
