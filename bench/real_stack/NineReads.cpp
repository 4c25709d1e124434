// SPDX-License-Identifier: GPL-3.0-or-later
// The nine settings reads over the system's MIDI service (inside the virtual machine:
// the kernel's sequencer, zelphoran-instrument behind the virtual raw-MIDI card) beside
// the same reads over the virtual service with the simulated instrument in this
// process, answering after the same delay. Run by bench/real-midi-stack.sh.
//
//   real_stack_nine_reads PORT ANSWER_DELAY_MS RUNS

#include "InstrumentRig.h"
#include "midi/SystemMidiService.h"
#include "protocol/HWMessages.h"
#include "protocol/SettingTable.h"
#include "sim/SimulatedZelphoran.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>

namespace
{
struct Callback final : MidiInputPortCallback
{
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        if (! message.isActiveSense())
            HWMessages::midiReceived (message);
    }
};

/** The median of the times of runs rounds of the nine reads, in ms; negative if a read failed. */
double medianOfNineReads (MidiOutputPort* output, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        unsigned char value = 0;
        const double start = juce::Time::getMillisecondCounterHiRes();
        for (auto& setting : SettingTable::all())
            if (! setting.get (output, &value))
                return -1;
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: real_stack_nine_reads PORT ANSWER_DELAY_MS RUNS\n");
        return 2;
    }
    const juce::String portName (argv[1]);
    const int delayMs = juce::String (argv[2]).getIntValue();
    const int runs = juce::jmax (1, juce::String (argv[3]).getIntValue());

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    double real = -1;
    {
        SystemMidiService system;
        Callback callback;
        const int in = system.getInputDeviceNames().indexOf (portName);
        const int out = system.getOutputDeviceNames().indexOf (portName);
        auto input = in >= 0 ? system.openInput (in, &callback) : nullptr;
        auto output = out >= 0 ? system.openOutput (out) : nullptr;
        if (input == nullptr || output == nullptr)
        {
            std::fprintf (stderr, "real_stack_nine_reads: cannot open the port %s\n", portName.toRawUTF8());
            return 1;
        }
        input->start();
        real = medianOfNineReads (output.get(), runs);
        input->stop();
    }

    double virtualMs = -1;
    {
        InstrumentRig<SimulatedZelphoran, Callback> rig;
        rig.instrument.setAnswerDelayMs (delayMs);
        virtualMs = medianOfNineReads (rig.output.get(), runs);
    }

    if (real < 0 || virtualMs < 0)
    {
        std::fprintf (stderr, "real_stack_nine_reads: a read failed\n");
        return 1;
    }
    std::printf ("%.4f %.4f\n", real / 1000.0, virtualMs / 1000.0);
    return 0;
}
