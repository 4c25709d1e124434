// SPDX-License-Identifier: GPL-3.0-or-later
// Settings reads against the simulated instrument, and 7-bit packing speed.
// JUCE's message manager must exist (reads run the message loop while they wait),
// hence a main of our own.

#include "InstrumentRig.h"
#include "protocol/HWMessages.h"
#include "protocol/SysexPacking.h"
#include "sim/SimulatedZelphoran.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace
{
using Getter = bool (*) (MidiOutputPort*, unsigned char*);

// Each entry has the same signature, so readNine can call them in a loop and time the full path
// through HWMessages.
const Getter getters[] = { HWMessages::getChannelIn,       HWMessages::getChannelOut,
                           HWMessages::getAudioGateThreshold, HWMessages::getKeyboardMode,
                           HWMessages::getLegatoState,     HWMessages::getLFORetrig,
                           HWMessages::getVelocityCurbNum, HWMessages::getAftertouchCurbNum,
                           HWMessages::getArpHold };

// In nineRoundTrips the reply to each request carries the command one below it, so 0x06 is
// answered by 0x05.
const unsigned char requestCommands[] = { 0x06, 0x08, 0x0a, 0x0c, 0x0e, 0x10, 0x12, 0x14, 0x26 };

/** The application's callback for reads, plus a flag for bare round trips. */
class Callback final : public MidiInputPortCallback
{
public:
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        if (message.isActiveSense())
            return;
        // Every other message goes to HWMessages, whichever side is being timed; the flag below is
        // an extra that only nineRoundTrips waits on.
        HWMessages::midiReceived (message);
        // The size test comes first so that byte 8, the command, exists before it is read.
        if (message.isSysEx() && message.getRawDataSize() > 9
            && message.getRawData()[8] == awaited.load (std::memory_order_relaxed))
            arrived.store (true, std::memory_order_release);
    }

    // -1 equals no byte value, so no reply raises the flag until a round trip sets a command here.
    std::atomic<int> awaited { -1 };
    std::atomic<bool> arrived { false };
};

/** The simulated instrument wired as the application wires it, Active Sensing off. */
struct Rig : InstrumentRig<SimulatedZelphoran, Callback>
{
    Rig() { instrument.setActiveSensingPeriodMs (0); }

    /** All nine settings through HWMessages; false if one read failed. */
    bool readNine()
    {
        unsigned char value = 0;
        bool ok = true;
        // The getter stands left of &&, so the remaining settings are still read after a failure
        // and a round keeps its nine calls.
        for (auto get : getters)
            ok = get (output.get(), &value) && ok;
        return ok;
    }

    /** The same nine requests, each waited for by spinning: the instrument's own time. */
    void nineRoundTrips()
    {
        for (auto request : requestCommands)
        {
            // Flag and awaited command are both set before sending, since the reply may reach the
            // callback before sendMessageNow returns.
            callback.arrived = false;
            callback.awaited = request - 1;
            SysexBuilder frame (request, nullptr, 0, 0x01, false);
            output->sendMessageNow (frame.toMidiMessage());
            // The acquire load pairs with the callback's release store. Yielding here runs no
            // message loop, which keeps that cost out of this figure.
            while (! callback.arrived.load (std::memory_order_acquire))
                std::this_thread::yield();
        }
        // Disarms the flag, so replies to a later readNine leave it alone.
        callback.awaited = -1;
    }

};

// Benchmark functions receive only their State, so they reach the rig through this pointer; main
// sets it before any of them runs.
Rig* rig = nullptr;

void BM_ReadNineSettings (benchmark::State& state)
{
    for (auto _ : state)
        if (! rig->readNine())
            state.SkipWithError ("a read failed");
}

void BM_NineBareRoundTrips (benchmark::State& state)
{
    for (auto _ : state)
        rig->nineRoundTrips();
}

void BM_Pack28 (benchmark::State& state)
{
    // 28 bytes are 224 bits, which need at least 32 seven-bit bytes, so 37 leaves room.
    unsigned char in[28], out[37], checksum = 0;
    // A fixed pattern that also sets top bits: i = 4 gives 159, and i = 7 gives 270, which wraps
    // to 14.
    for (int i = 0; i < 28; ++i)
        in[i] = (unsigned char) (i * 37 + 11);

    for (auto _ : state)
    {
        // Passed by address, so it is set anew for each call.
        int room = (int) sizeof (out);
        benchmark::DoNotOptimize (SysexDataDebiteur (in, 28, out, &room, &checksum));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
    // Counts the 28 unpacked bytes, not the longer packed form, so both directions compare
    // directly.
    state.SetBytesProcessed (state.iterations() * 28);
}

void BM_Unpack28 (benchmark::State& state)
{
    unsigned char in[28], packed[37], out[28], checksum = 0;
    for (int i = 0; i < 28; ++i)
        in[i] = (unsigned char) (i * 37 + 11);
    int room = (int) sizeof (packed);
    // Packed once outside the timed loop; the room and checksum it leaves are what the unpacking
    // call takes.
    SysexDataDebiteur (in, 28, packed, &room, &checksum);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (SysexDataRebiteur (packed, 28, room, out, checksum));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
    state.SetBytesProcessed (state.iterations() * 28);
}

// Wall time is used because a read is mostly waiting, which CPU time would understate.
BENCHMARK (BM_ReadNineSettings)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_NineBareRoundTrips)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_Pack28);
BENCHMARK (BM_Unpack28);

// Needs at least one run. With an even count it takes the upper middle value: 50 runs give index
// 25 of the sorted times.
template <typename Fn>
double medianMs (Fn&& fn, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        fn();
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    // Declared before the rig, so JUCE is still up while the rig is destroyed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Rig theRig;
    rig = &theRig;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Timed again apart from the library's runs, so that both medians come from 50 rounds and can
    // be subtracted: 6.0 ms against 2.5 ms would print 3.5 ms.
    const double reads = medianMs ([] { rig->readNine(); }, 50);
    const double roundTrips = medianMs ([] { rig->nineRoundTrips(); }, 50);
    std::printf ("\nReading all nine settings: %.2f ms (median of 50); the instrument's nine round trips: "
                 "%.2f ms; waiting costs %.2f ms beyond them (target: at most 5 ms)\n",
                 reads, roundTrips, reads - roundTrips);

    rig = nullptr;
    return 0;
}
