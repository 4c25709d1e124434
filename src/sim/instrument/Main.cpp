// SPDX-License-Identifier: GPL-3.0-or-later
// zelphoran-instrument: the simulated Zelphoran behind a real MIDI port, so that the
// programs can be tried over the system's own MIDI stack as with the instrument itself.
// Its options are read in InstrumentOptions, the real port is an InstrumentLinks link,
// and what it prints is InstrumentReport's.

#include "InstrumentLinks.h"
#include "InstrumentOptions.h"
#include "InstrumentReport.h"
#include "sim/InstrumentState.h"
#include "sim/SimulatedZelphoran.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace
{
using namespace ZelphoranInstrument;

void loadState (SimulatedZelphoran& instrument, const juce::File& file)
{
    // A state file that cannot be read is a new instrument, not an error.
    if (file.existsAsFile())
        InstrumentState::read (file.loadFileAsString()).applyTo (instrument);
}

bool saveState (const SimulatedZelphoran& instrument, const juce::File& file)
{
    juce::TemporaryFile temporary (file);
    return file.getParentDirectory().createDirectory()
           && temporary.getFile().replaceWithText (InstrumentState::textOf (instrument))
           && temporary.overwriteTargetFileWithTemporary();
}

/** F0 7D (the ID for non-commercial use), a counting pattern, F7: this many bytes. */
juce::MidiMessage longSysex (int length)
{
    std::vector<juce::uint8> bytes ((size_t) length);
    bytes.front() = 0xf0;
    bytes[1] = 0x7d;
    for (size_t i = 2; i + 1 < bytes.size(); ++i)
        bytes[i] = (juce::uint8) ((i - 2) & 0x7f);
    bytes.back() = 0xf7;
    return juce::MidiMessage (bytes.data(), (int) bytes.size(), 0.0);
}
} // namespace

int main (int argc, char* argv[])
{
    // The signals it acts on are taken by the main thread only, with sigtimedwait:
    // blocked here, before any thread starts, every thread inherits the mask.
    sigset_t takenSignals;
    sigemptyset (&takenSignals);
    sigaddset (&takenSignals, SIGINT);
    sigaddset (&takenSignals, SIGTERM);
    sigaddset (&takenSignals, SIGUSR1);
    pthread_sigmask (SIG_BLOCK, &takenSignals, nullptr);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::fputs (usage, stdout);
        return 0;
    }

    Options options;
    juce::String error;
    if (! parse (args, options, error))
    {
        std::fprintf (stderr, "zelphoran-instrument: %s\n%s", error.toRawUTF8(), usage);
        return 2;
    }

    int status = 0;
    {
        VirtualMidiService service;
        SimulatedZelphoran instrument (service, "Zelphoran");
        instrument.setFirmwareVersion ((unsigned char) options.version[0], (unsigned char) options.version[1],
                                       (unsigned char) options.version[2], (unsigned char) options.version[3]);
        instrument.setAnswerDelayMs (options.answerDelayMs);
        instrument.setRebootDelayMs (options.rebootDelayMs);
        // A person restarts the instrument once the upload is over.
        instrument.setAutoRestartAfterUploadMs (500);
        if (options.state != juce::File())
            loadState (instrument, options.state);
        if (options.loader)
            instrument.startInLoader();
        tellEachSettingStored (instrument);

        // The computer's side of the instrument's virtual port, joined to the real port.
        const auto link = makeLink (options);
        ToComputer toComputer (*link);
        auto fromInstrument = service.openInput (0, &toComputer);
        auto toInstrument = service.openOutput (0);
        jassert (fromInstrument != nullptr && toInstrument != nullptr);

        if (! link->open ([&toInstrument] (const juce::MidiMessage& m)
                          {
                              if (! m.isActiveSense())
                                  say ("received " + bytesOf (m));
                              toInstrument->sendMessageNow (m);
                          },
                          error))
        {
            std::fprintf (stderr, "zelphoran-instrument: %s\n", error.toRawUTF8());
            status = 1;
        }
        else
        {
            fromInstrument->start();
            ChangeReport report (instrument, *link, options.image);
            say ("ready: the Zelphoran, " + modeText (report.getMode(), instrument) + ", on " + link->describe());

            const timespec tick { 0, 50 * 1000 * 1000 };
            for (;;)
            {
                const int taken = sigtimedwait (&takenSignals, nullptr, &tick);
                if (taken == SIGINT || taken == SIGTERM)
                    break;
                if (taken == SIGUSR1)
                    say (link->write (longSysex (options.longSysexBytes))
                             ? "sent a SysEx of " + juce::String (options.longSysexBytes) + " bytes"
                             : juce::String ("send failed: the long SysEx"));
                report.look();
            }
            say ("ending");
            fromInstrument->stop();
        }

        link->close();
        fromInstrument.reset();
        toInstrument.reset();
        if (options.state != juce::File() && ! saveState (instrument, options.state))
            std::fprintf (stderr, "zelphoran-instrument: cannot write %s\n", options.state.getFullPathName().toRawUTF8());
    }
    juce::DeletedAtShutdown::deleteAll();
    return status;
}
