// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentOptions.h"

#include "protocol/FirmwareVersion.h"

namespace ZelphoranInstrument
{
// Turns the command line into an Options struct and holds the text that explains it. parse walks
// the arguments once from left to right, and the first one it cannot accept ends the walk with a
// reason in error. Options come in with their defaults, so whatever is not named keeps them, and
// an option given twice keeps its last value. The defaults quoted in the usage text are typed by
// hand: a changed initialiser in Options must be changed here too.
const char* const usage =
    "usage: zelphoran-instrument (--rawmidi hw:CARD,DEVICE | --seq NAME) [OPTIONS]\n"
    "Plays the Zelphoran (identity, the nine settings, Active Sensing, the firmware loader, the\n"
    "reboot) behind a real MIDI port:\n"
    "  --rawmidi hw:C,D     on the far end of a virtual raw-MIDI card (snd-virmidi): programs see\n"
    "                       it through the sequencer as they would see the instrument behind a\n"
    "                       USB cable\n"
    "  --seq NAME           as a sequencer client of its own with a port NAME, which appears when\n"
    "                       it starts and goes when it ends, as a device plugged in and out; a\n"
    "                       reboot ends the client and starts a new one, as USB re-enumerates\n"
    "options:\n"
    "  --firmware A.B.C.D   the version its firmware reports (default 1.0.2.1)\n"
    "  --loader             starts in its firmware loader, as after a given-up update\n"
    "  --answer-delay MS    waits this long before each answer (default 2)\n"
    "  --reboot-delay MS    silence between the reboot message and the loader (default 1000)\n"
    "  --state FILE         loads its settings, version and loader state from FILE (JSON, as\n"
    "                       zelphoran --demo keeps them) and saves them there when it ends\n"
    "  --image FILE         writes the image of each completed upload to FILE\n"
    "  --long-sysex BYTES   the length of the SysEx that SIGUSR1 sends (default 4096, at\n"
    "                       least 3)\n"
    "It prints one line for each message it receives or sends (Active Sensing left out) and for\n"
    "each thing it does, \"ready: ...\" once it listens, and runs until SIGINT or SIGTERM. SIGUSR1\n"
    "makes it send a long SysEx (F0 7D, then the bytes 00 to 7F over and over, F7).\n"
    "Exit status: 0 ended by a signal, 1 the device cannot be opened, 2 bad arguments.\n";

// On false, o may be half filled, since options before the bad one are already stored; main then
// exits with 2 without using it. --help has no branch here because main answers it before calling
// parse.
bool parse (const juce::StringArray& args, Options& o, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Takes the next argument as a number and moves i past it, so the loop does not read the
        // value as an option.
        auto number = [&] (int& target)
        {
            // Digits only rules out signs and units, and six of them at most (999999) always fit
            // an int.
            if (! hasValue || ! args[i + 1].containsOnly ("0123456789") || args[i + 1].length() > 6)
                return false;
            target = args[++i].getIntValue();
            return true;
        };

        if (a == "--rawmidi" && hasValue)
            o.rawmidi = args[++i];
        else if (a == "--seq" && hasValue)
            o.seq = args[++i];
        else if (a == "--firmware" && hasValue)
        {
            const auto text = args[++i];
            // Counting the parts first gives "1.0.2" the message about the form, and leaves the
            // one about the range for four parts that do not fit.
            if (juce::StringArray::fromTokens (text, ".", {}).size() != 4)
                return (error = "--firmware takes A.B.C.D"), false;
            // The instrument sends each part as a SysEx data byte.
            const auto version = FirmwareVersion::fromText (text);
            if (! version || ! version->fitsSysEx())
                return (error = "--firmware takes four numbers from 0 to 127"), false;
            // Copied only after both checks, so a refused version leaves the earlier one whole.
            for (int k = 0; k < 4; ++k)
                o.version[k] = (*version)[k];
        }
        else if (a == "--loader")
            o.loader = true;
        else if (a == "--answer-delay")
        {
            if (! number (o.answerDelayMs))
                return (error = "--answer-delay takes milliseconds"), false;
        }
        else if (a == "--reboot-delay")
        {
            if (! number (o.rebootDelayMs))
                return (error = "--reboot-delay takes milliseconds"), false;
        }
        else if (a == "--long-sysex")
        {
            // Three is the floor because longSysex in Main.cpp always sets F0, 7D and a closing
            // F7.
            if (! number (o.longSysexBytes) || o.longSysexBytes < 3)
                return (error = "--long-sysex takes a number of bytes, at least 3"), false;
        }
        else if (a == "--image" && hasValue)
            o.image = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (a == "--state" && hasValue)
            o.state = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else
            return (error = "unknown or incomplete option " + a), false;
    }
    // Equal emptiness means neither port or both were given, and either is refused. It can only be
    // judged after the loop, as the options come in any order.
    if (o.rawmidi.isEmpty() == o.seq.isEmpty())
        return (error = "one of --rawmidi hw:CARD,DEVICE and --seq NAME is needed"), false;
    return true;
}
} // namespace ZelphoranInstrument
