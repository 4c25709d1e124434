// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: JUCE's MIDI devices are ports of ALSA's sequencer.
#include "SystemMidiFamily.h"

#include "AlsaSequencerPorts.h"

#include <alsa/asoundlib.h>

namespace
{
void ignoreAlsaError (const char*, int, const char*, int, const char*, ...) {}

/** Opens and closes the sequencer as JUCE's MIDI code does: 0 or ALSA's error code. */
int openSequencer()
{
    snd_seq_t* handle = nullptr;
    const int result = snd_seq_open (&handle, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (result >= 0)
        snd_seq_close (handle);
    return result;
}
} // namespace

void SystemMidiFamily::prepare()
{
    snd_lib_error_set_handler (ignoreAlsaError);
}

juce::String SystemMidiFamily::missingSystem()
{
    const int result = openSequencer();
    if (result >= 0)
        return {};
    if (result == -ENOENT || result == -ENODEV)
        return "the ALSA sequencer /dev/snd/seq is missing (its kernel module snd-seq is not loaded, "
               "or this computer has no sound devices)";
    return juce::String ("the ALSA sequencer /dev/snd/seq cannot be opened (") + snd_strerror (result) + ")";
}

void SystemMidiFamily::probeInput (const juce::MidiDeviceInfo& device, MidiService::OpenProblem& problem)
{
    problem = AlsaSequencerPorts::probeInput (device.identifier);
}

std::unique_ptr<MidiOutputPort> SystemMidiFamily::openOutput (const juce::MidiDeviceInfo& device, MidiService::OpenProblem& problem)
{
    return AlsaSequencerPorts::openOutput (device.name, device.identifier, problem);
}
