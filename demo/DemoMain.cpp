// SPDX-License-Identifier: GPL-3.0-or-later
// The demo program: the real editor, wired to a simulated Zelphoran on the simulated
// desk, with three other devices plugged in before it (a silent one and two keyboards
// of other makers, one with a three-byte and one with a one-byte manufacturer ID), as
// on a desk with more than one MIDI device.

#include "app/ApplicationEntry.h"
#include "app/zelphoranEditorApplication.h"
#include "midi/MidiService.h"
#include "platform/ProcessInfo.h"
#include "protocol/FirmwareVersion.h"
#include "protocol/SettingTable.h"
#include "sim/SimulatedDesk.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <thread>

namespace
{
const char* const readyLine = "Zelphoran demo: ready, connected and the nine settings shown";

void printUsage()
{
    std::printf ("Usage: ZelphoranDemo [options] [FILE.syx]\n"
                 "  FILE.syx          a settings file, loaded once the editor is connected, as\n"
                 "                    \"Load settings...\" loads one (also handed to a running demo)\n"
                 "  --outdated        the instrument runs firmware 1.0.0.9 (the update is offered)\n"
                 "  --loader          the instrument waits in its firmware loader\n"
                 "  --unplugged       no instrument is plugged in\n"
                 "  --slow            the instrument answers 200 ms late\n"
                 "  --unplug-after S  the instrument is unplugged after S seconds\n"
                 "  --replug-after S  the instrument, unplugged by --unplug-after, is plugged back in\n"
                 "                    S seconds after the start\n"
                 "  --power-cycle-after S  the instrument is switched off after S seconds and on again\n"
                 "                    2 seconds later, on the same port\n"
                 "  --second-instrument[=A.B.C.D]  a second Zelphoran on the desk, on port\n"
                 "                    \"Zelphoran MIDI 2\", with that firmware (default 1.1.0.0)\n"
                 "  --held-for S      another program (a music program) holds the instrument's MIDI\n"
                 "                    port for the first S seconds, as Windows lets one program at a\n"
                 "                    time use a port\n"
                 "  --panel-change-after S  S seconds after the start, someone at the instrument turns its\n"
                 "                    velocity response to the next position on its own panel\n"
                 "  --active-sensing-every MS  the instrument's Active Sensing every MS milliseconds\n"
                 "                    (a real one: about 100), to run hours of it in minutes\n");
}
} // namespace

int main (int argc, char* argv[])
{
    bool outdated = false, loader = false, unplugged = false, slow = false;
    int unplugAfterSeconds = -1, replugAfterSeconds = -1, powerCycleAfterSeconds = -1, heldForSeconds = -1;
    int panelChangeAfterSeconds = -1;
    int activeSensingMs = -1;
    bool secondInstrument = false;
    FirmwareVersion secondVersion (1, 1, 0, 0);

    // Wide on Windows: a file's path may hold any letter.
    const auto arguments = ProcessInfo::arguments (argc, argv);
    juce::StringArray files;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--outdated")            outdated = true;
        else if (arg == "--loader")         loader = true;
        else if (arg == "--unplugged")      unplugged = true;
        else if (arg == "--slow")           slow = true;
        else if (arg == "--unplug-after" && hasValue) unplugAfterSeconds = arguments[++i].getIntValue();
        else if (arg == "--replug-after" && hasValue) replugAfterSeconds = arguments[++i].getIntValue();
        else if (arg == "--power-cycle-after" && hasValue) powerCycleAfterSeconds = arguments[++i].getIntValue();
        else if (arg == "--second-instrument") secondInstrument = true;
        else if (arg.startsWith ("--second-instrument=")
                 && FirmwareVersion::fromText (arg.fromFirstOccurrenceOf ("=", false, false)).has_value()
                 && FirmwareVersion::fromText (arg.fromFirstOccurrenceOf ("=", false, false))->fitsSysEx())
        {
            secondInstrument = true;
            secondVersion = *FirmwareVersion::fromText (arg.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (arg == "--held-for" && hasValue) heldForSeconds = arguments[++i].getIntValue();
        else if (arg == "--panel-change-after" && hasValue) panelChangeAfterSeconds = arguments[++i].getIntValue();
        else if (arg == "--active-sensing-every" && hasValue) activeSensingMs = juce::jmax (1, arguments[++i].getIntValue());
        else if (! arg.startsWith ("-")) files.add (arg);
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
    options.withSecondInstrument = secondInstrument;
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

    // Which simulated instrument an update reached, for whoever watches the console.
    for (auto* zelphoran : { instrument, desk.getSecondInstrument() })
    {
        if (zelphoran == nullptr)
            continue;
        const auto port = juce::String (zelphoran == instrument ? SimulatedDesk::instrumentName
                                                                : SimulatedDesk::secondInstrumentName);
        zelphoran->onFirmwareInstalled = [zelphoran, port] (int packets)
        {
            std::printf ("Zelphoran demo: \"%s\" received the firmware (%d packets) and runs %s\n", port.toRawUTF8(),
                         packets, zelphoran->getFirmwareVersion().toRawUTF8());
            std::fflush (stdout);
        };
    }

    if (auto* second = desk.getSecondInstrument())
    {
        second->setFirmwareVersion (secondVersion[0], secondVersion[1], secondVersion[2], secondVersion[3]);
        second->setSetting (SimulatedZelphoran::channelIn, 3);
        second->setSetting (SimulatedZelphoran::channelOut, 3);
    }

    if (instrument != nullptr)
    {
        if (outdated)
            instrument->setFirmwareVersion (1, 0, 0, 9);
        if (loader)
            instrument->startInLoader();
        if (activeSensingMs > 0)
            instrument->setActiveSensingPeriodMs (activeSensingMs);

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

        if (heldForSeconds >= 0)
            service.holdInAnotherProgram (instrument->getDeviceId(), true);
    }

    // What happens to the instrument on the desk, in the order of its times after the start.
    juce::WaitableEvent finished;
    std::thread unplugger ([&]
    {
        if (instrument == nullptr)
            return;

        struct Event
        {
            int atMs;
            std::function<void()> action;
            juce::String what;
        };
        std::vector<Event> events;
        if (unplugAfterSeconds >= 0)
            events.push_back ({ unplugAfterSeconds * 1000, [&] { instrument->unplug(); }, "unplugged" });
        if (replugAfterSeconds >= 0)
            events.push_back ({ replugAfterSeconds * 1000, [&] { instrument->plugInAgain(); }, "plugged in again" });
        if (heldForSeconds >= 0)
            events.push_back ({ heldForSeconds * 1000, [&] { service.holdInAnotherProgram (instrument->getDeviceId(), false); },
                                "let go of by the other program" });
        if (powerCycleAfterSeconds >= 0)
        {
            events.push_back ({ powerCycleAfterSeconds * 1000, [&] { instrument->switchOff(); }, "switched off" });
            events.push_back ({ powerCycleAfterSeconds * 1000 + 2000, [&] { instrument->powerCycle(); }, "switched on" });
        }
        if (panelChangeAfterSeconds >= 0)
        {
            // Stored on the instrument and nothing sent: the instrument does not tell the
            // computer about its own panel.
            const auto& setting = *SettingTable::bySetCommand (SimulatedZelphoran::velocityCurve);
            const auto value = (unsigned char) ((instrument->getSetting (SimulatedZelphoran::velocityCurve) + 1)
                                                % setting.words().size());
            events.push_back ({ panelChangeAfterSeconds * 1000,
                                [instrument, value] { instrument->setSetting (SimulatedZelphoran::velocityCurve, value); },
                                juce::String::formatted ("setting %02X turned to %d on the instrument's own panel (",
                                                         (unsigned) SimulatedZelphoran::velocityCurve, (int) value)
                                    + setting.label + ": " + setting.wordFor (value) + ")" });
        }
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.atMs < b.atMs; });

        const auto start = juce::Time::getMillisecondCounter();
        for (auto& e : events)
        {
            const auto due = start + (juce::uint32) e.atMs;
            const auto now = juce::Time::getMillisecondCounter();
            if ((juce::int32) (due - now) > 0 && finished.wait ((int) (due - now)))
                return;
            e.action();
            std::printf ("Zelphoran: %s\n", e.what.toRawUTF8());
            std::fflush (stdout);
        }
    });

    // One line each time the editor is connected and shows the nine settings: whoever
    // drives the demo (the scripts, the tests) waits for it.
    zelphoranEditorApplication::settingsShownHandler = []
    {
        std::printf ("%s\n", readyLine);
        std::fflush (stdout);
    };

    MidiService::setCurrent (&service);
    const int result = runApplication (1, argv, files);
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
