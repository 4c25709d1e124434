// The demo program: the real editor, wired to a simulated Zelphoran on the simulated
// desk, with three other devices plugged in before it (a silent one and two keyboards
// of other makers, one with a three-byte and one with a one-byte manufacturer ID), as
// on a desk with more than one MIDI device.

#include "app/ApplicationEntry.h"
#include "midi/MidiService.h"
#include "platform/ProcessInfo.h"
#include "sim/SimulatedDesk.h"

#include <cstdio>
#include <thread>

namespace
{
void printUsage()
{
    std::printf ("Usage: ZelphoranDemo [options]\n"
                 "  --outdated        the instrument runs firmware 1.0.0.9 (the update is offered)\n"
                 "  --loader          the instrument waits in its firmware loader\n"
                 "  --unplugged       no instrument is plugged in\n"
                 "  --slow            the instrument answers 200 ms late\n"
                 "  --unplug-after S  the instrument is unplugged after S seconds\n");
}
} // namespace

int main (int argc, char* argv[])
{
    bool outdated = false, loader = false, unplugged = false, slow = false;
    int unplugAfterSeconds = -1;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--outdated")            outdated = true;
        else if (arg == "--loader")         loader = true;
        else if (arg == "--unplugged")      unplugged = true;
        else if (arg == "--slow")           slow = true;
        else if (arg == "--unplug-after" && i + 1 < argc) unplugAfterSeconds = juce::String (argv[++i]).getIntValue();
        else
        {
            printUsage();
            return arg == "--help" ? 0 : 2;
        }
    }

    // Whoever drives the demo from outside finds its windows by this number.
    std::printf ("Zelphoran demo: process %d\n", ProcessInfo::id());
    std::fflush (stdout);

    SimulatedDesk::Options options;
    options.withInstrument = ! unplugged;
    // A USB link takes a moment for each answer: about 2 ms, so an update takes a
    // few seconds, as with the instrument on a desk.
    options.answerDelayMs = slow ? 200 : 2;
    // Slower than the command-line tool's demo (1 s and 0.5 s), which runs in a terminal
    // and is driven whole by its tests: this one is watched on a screen, so its
    // instrument takes a while to come up in its loader, and the user restarts it two
    // seconds after the upload is over, as the editor's last box asks.
    options.rebootDelayMs = 1500;
    options.autoRestartAfterUploadMs = 2000;

    SimulatedDesk desk (options);
    auto& service = desk.getService();
    auto* const instrument = desk.getInstrument();

    if (instrument != nullptr)
    {
        if (outdated)
            instrument->setFirmwareVersion (1, 0, 0, 9);
        if (loader)
            instrument->startInLoader();

        // Shown on the console, so that whoever watches the demo sees the instrument change.
        instrument->onSettingChanged = [] (SimulatedZelphoran::Setting setting, unsigned char value)
        {
            std::printf ("Zelphoran: setting %02X is now %d\n", (unsigned) setting, (int) value);
            std::fflush (stdout);
        };
        instrument->onSettingRead = [] (SimulatedZelphoran::Setting setting, unsigned char value)
        {
            std::printf ("Zelphoran: setting %02X read as %d\n", (unsigned) setting, (int) value);
            std::fflush (stdout);
        };

        instrument->setSetting (SimulatedZelphoran::channelIn, 16);
        instrument->setSetting (SimulatedZelphoran::channelOut, 2);
        instrument->setSetting (SimulatedZelphoran::audioGateThreshold, 1);
        instrument->setSetting (SimulatedZelphoran::keyboardMode, 0);
        instrument->setSetting (SimulatedZelphoran::legato, 1);
        instrument->setSetting (SimulatedZelphoran::lfoRetrig, 1);
        instrument->setSetting (SimulatedZelphoran::velocityCurve, 1);
        instrument->setSetting (SimulatedZelphoran::aftertouchCurve, 2);
        instrument->setSetting (SimulatedZelphoran::arpHold, 0);
    }

    juce::WaitableEvent finished;
    std::thread unplugger ([&]
    {
        if (unplugAfterSeconds >= 0 && instrument != nullptr && ! finished.wait (unplugAfterSeconds * 1000))
            instrument->unplug();
    });

    MidiService::setCurrent (&service);
    const int result = runApplication (1, argv);
    MidiService::setCurrent (nullptr);

    // What the program left behind, for whoever watches the console (and the tests).
    std::printf ("Zelphoran demo: ended with %d MIDI ports open%s\n",
                 service.getNumOpenInputs() + service.getNumOpenOutputs(),
                 instrument != nullptr && instrument->getMode() == SimulatedZelphoran::Mode::loader
                     ? ", the instrument waits in its firmware loader" : "");
    std::fflush (stdout);

    finished.signal();
    unplugger.join();
    return result;
}
