// The demo program: the real editor, wired to a simulated Zelphoran on a virtual
// MIDI service, with three other devices plugged in before it (a silent one and two
// keyboards of other makers, one with a three-byte and one with a one-byte
// manufacturer ID), as on a desk with more than one MIDI device.

#include "app/ApplicationEntry.h"
#include "midi/MidiService.h"
#include "sim/OtherMakerDevice.h"
#include "sim/SimulatedZelphoran.h"

#include <cstdio>
#include <unistd.h>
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
    std::printf ("Zelphoran demo: process %d\n", (int) getpid());
    std::fflush (stdout);

    VirtualMidiService service;
    service.plugIn ("Midi Through Port-0", nullptr);
    OtherMakerDevice keyboard (service, "USB Keystation 49");
    OtherMakerDevice synthesizer (service, "Arvel KX-61 MIDI 1", OtherMakerDevice::ManufacturerId::oneByte);

    std::unique_ptr<SimulatedZelphoran> instrument;
    if (! unplugged)
    {
        instrument = std::make_unique<SimulatedZelphoran> (service, "Zelphoran MIDI 1");
        instrument->setRebootDelayMs (1500);
        // A user restarts the instrument when the upload is over.
        instrument->setAutoRestartAfterUploadMs (2000);
        if (outdated)
            instrument->setFirmwareVersion (1, 0, 0, 9);
        if (loader)
            instrument->startInLoader();
        // A USB link takes a moment for each answer: about 2 ms, so an update takes a
        // few seconds, as with the instrument on a desk.
        instrument->setAnswerDelayMs (slow ? 200 : 2);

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
