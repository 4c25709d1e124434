// SPDX-License-Identifier: GPL-3.0-or-later
// zelphoran-instrument: the simulated Zelphoran behind a real MIDI port, so that the
// programs can be tried over the system's own MIDI stack as with the instrument itself.

#include "RawMidiPort.h"
#include "midi/SystemMidiService.h"
#include "protocol/SettingTable.h"
#include "sim/SimulatedZelphoran.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace
{
// Runs a simulated instrument on an in-process MIDI service and joins it to one real port, raw or
// sequencer, chosen on the command line. Messages from outside reach the instrument through the
// callback given to Link::open; its answers come back through ToComputer and Link::write. The main
// thread waits for signals in short ticks and, after each wait, compares mode, upload, violations
// and dropped SysEx with what it last told, prints the differences and lets the link follow a mode
// change. Settings, version and loader state can be read from a JSON file before the port opens
// and are written back after it closes.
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

// Held for one whole line, because the main loop and the MIDI callbacks both print.
juce::CriticalSection printLock;

void say (const juce::String& text)
{
    const juce::ScopedLock sl (printLock);
    std::fputs ((text + "\n").toRawUTF8(), stdout);
    // Flushed line by line, so that a program reading the output through a pipe sees "ready: ..."
    // at once and not when the buffer fills.
    std::fflush (stdout);
}

// Hex text of a message for the log, cut after 12 bytes. The default long SysEx gives "F0 7D 00 01
// 02 03 04 05 06 07 08 09 ... (4096 bytes)".
juce::String bytesOf (const juce::MidiMessage& m)
{
    constexpr int shown = 12;
    const int size = m.getRawDataSize();
    auto text = juce::String::toHexString (m.getRawData(), juce::jmin (size, shown)).toUpperCase();
    if (size > shown)
        text << " ... (" << size << " bytes)";
    return text;
}

struct Options
{
    // After a successful parse exactly one of the two is non-empty, and main picks the kind of
    // link by that.
    juce::String rawmidi, seq;
    int version[4] = { 1, 0, 2, 1 };
    bool loader = false;
    int answerDelayMs = 2;
    int rebootDelayMs = 1000;
    int longSysexBytes = 4096;
    // A default-constructed File means that the option was not given; main tests for that before
    // it reads or writes. Relative paths are taken from the working directory.
    juce::File state, image;
};

// Fills o from the arguments, left to right, so a repeated option keeps its last value. On false,
// error holds the reason and o may be half filled. The returns use the comma operator: error is
// set first, then false is returned.
bool parse (const juce::StringArray& args, Options& o, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Reads the next argument as a number and steps i past it, but only on success. Signs are
        // refused, and the limit of six digits keeps the value at 999999 or less, well inside an
        // int.
        auto number = [&] (int& target)
        {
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
            const auto parts = juce::StringArray::fromTokens (args[++i], ".", {});
            if (parts.size() != 4)
                return (error = "--firmware takes A.B.C.D"), false;
            for (int k = 0; k < 4; ++k)
            {
                // The test for an empty part is needed beside containsOnly, which accepts an empty
                // string: "1..2.1" splits into four parts, the second of them empty. The upper
                // limit is that of a MIDI data byte.
                if (! parts[k].containsOnly ("0123456789") || parts[k].isEmpty() || parts[k].getIntValue() > 127)
                    return (error = "--firmware takes four numbers from 0 to 127"), false;
                o.version[k] = parts[k].getIntValue();
            }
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
    // Equal means both are empty or both are filled, so this refuses neither port as well as two
    // ports. A port given as an empty string counts as not given.
    if (o.rawmidi.isEmpty() == o.seq.isEmpty())
        return (error = "one of --rawmidi hw:CARD,DEVICE and --seq NAME is needed"), false;
    return true;
}

// Puts a saved state into the instrument. What the file lacks stays as it was, so the version from
// the command line holds unless the file names one.
void loadState (SimulatedZelphoran& instrument, const juce::File& file)
{
    // A state file that cannot be read is a new instrument, not an error.
    const auto state = juce::JSON::parse (file);
    auto* object = state.getDynamicObject();
    // Also taken when the file holds valid JSON that is not an object, such as an array.
    if (object == nullptr)
        return;

    if (auto* settings = object->getProperty ("settings").getDynamicObject())
        for (auto& s : SettingTable::all())
            if (settings->hasProperty (s.name))
                if (const int value = (int) settings->getProperty (s.name); value >= 0 && s.takes ((unsigned char) value))
                    instrument.setSetting ((SimulatedZelphoran::Setting) s.setCommand, (unsigned char) value);

    const auto version = juce::StringArray::fromTokens (object->getProperty ("firmware").toString(), ".", {});
    if (version.size() == 4)
        instrument.setFirmwareVersion ((unsigned char) version[0].getIntValue(), (unsigned char) version[1].getIntValue(),
                                       (unsigned char) version[2].getIntValue(), (unsigned char) version[3].getIntValue());
    // Works one way: a false or missing entry does not take the instrument out of its loader.
    if ((bool) object->getProperty ("inLoader"))
        instrument.startInLoader();
}

// Writes the JSON that loadState reads, with the same property names; a name changed here must
// change there too. Returns false if the directory, the temporary file or the final replacement
// fails.
bool saveState (const SimulatedZelphoran& instrument, const juce::File& file)
{
    auto settings = std::make_unique<juce::DynamicObject>();
    for (auto& s : SettingTable::all())
        settings->setProperty (s.name, (int) instrument.getSetting ((SimulatedZelphoran::Setting) s.setCommand));

    auto state = std::make_unique<juce::DynamicObject>();
    // The var takes over the released object and counts references to it, so nothing here deletes
    // it by hand.
    state->setProperty ("settings", juce::var (settings.release()));
    state->setProperty ("firmware", instrument.getFirmwareVersion());
    const auto mode = instrument.getMode();
    // A restart leads into the loader, so an instrument saved in the middle of one comes up in the
    // loader next time.
    state->setProperty ("inLoader", mode == SimulatedZelphoran::Mode::loader || mode == SimulatedZelphoran::Mode::rebooting);

    // The new text goes to a temporary file first and then replaces the target, so a failed write
    // leaves the previous state file whole. The && chain stops at the first step that fails.
    juce::TemporaryFile temporary (file);
    return file.getParentDirectory().createDirectory()
           && temporary.getFile().replaceWithText (juce::JSON::toString (juce::var (state.release())))
           && temporary.overwriteTargetFileWithTemporary();
}

// Takes the mode as an argument instead of asking the instrument again, so that the text fits the
// mode the caller has just compared, even if it has changed since.
juce::String modeText (SimulatedZelphoran::Mode mode, const SimulatedZelphoran& instrument)
{
    switch (mode)
    {
        case SimulatedZelphoran::Mode::normal:    return "running its firmware " + instrument.getFirmwareVersion();
        case SimulatedZelphoran::Mode::rebooting: return "restarting into its firmware loader";
        case SimulatedZelphoran::Mode::loader:    return "in its firmware loader";
        case SimulatedZelphoran::Mode::off:       return "off";
    }
    return {};
}

/** F0 7D (the ID for non-commercial use), a counting pattern, F7: this many bytes. */
juce::MidiMessage longSysex (int length)
{
    // The length must be at least 2 for the two header bytes; parse lets nothing under 3 through.
    std::vector<juce::uint8> bytes ((size_t) length);
    bytes.front() = 0xf0;
    bytes[1] = 0x7d;
    // Stops one short of the end to leave room for F7. A length of 5 gives F0 7D 00 01 F7, and 3
    // gives F0 7D F7 with no pattern at all. The mask keeps the pattern below 80, since a byte
    // from there up would be a status byte and break off the SysEx.
    for (size_t i = 2; i + 1 < bytes.size(); ++i)
        bytes[i] = (juce::uint8) ((i - 2) & 0x7f);
    bytes.back() = 0xf7;
    return juce::MidiMessage (bytes.data(), (int) bytes.size(), 0.0);
}

/** The real port: what the instrument sends goes out there, what comes in there goes to
    the instrument. */
class Link
{
public:
    virtual ~Link() = default;
    // The callback can run on another thread and before open has returned, so what it uses must be
    // ready beforehand. On false, error says why.
    virtual bool open (std::function<void (const juce::MidiMessage&)> toInstrument, juce::String& error) = 0;
    // False means that the port did not take the whole message; the caller reports it.
    virtual bool write (const juce::MidiMessage& message) = 0;
    /** The instrument went off or came back up in another mode. */
    virtual void modeChanged (SimulatedZelphoran::Mode) {}
    // A running total since the port was opened, not the number since the last call. A link that
    // does not count stays at 0.
    virtual int getDroppedSysex() const { return 0; }
    // Must bear being called after a failed open and more than once: main calls it in both cases,
    // and a destructor may call it again.
    virtual void close() = 0;
    virtual juce::String describe() const = 0;
};

// Keeps the device open through a restart of the instrument: it does not override modeChanged, so
// programs see silence and not a port that goes away.
class RawMidiLink final : public Link
{
public:
    explicit RawMidiLink (juce::String d) : device (std::move (d)) {}

    bool open (std::function<void (const juce::MidiMessage&)> toInstrument, juce::String& error) override
    {
        return port.open (device, std::move (toInstrument), error);
    }
    bool write (const juce::MidiMessage& m) override { return port.write (m); }
    int getDroppedSysex() const override { return port.getDroppedSysex(); }
    void close() override { port.close(); }
    juce::String describe() const override { return device; }

private:
    juce::String device;
    RawMidiPort port;
};

/** A sequencer client of its own, there while the instrument is up: a restart takes it
    away and brings a new one, as a USB device enumerates again. */
class SequencerLink final : public Link,
                            private MidiInputPortCallback
{
public:
    explicit SequencerLink (juce::String n) : name (std::move (n)) {}
    ~SequencerLink() override { close(); }

    bool open (std::function<void (const juce::MidiMessage&)> toInstrument, juce::String& error) override
    {
        // Stored before the port exists, because messages can arrive as soon as the input starts.
        // It is kept for later calls of plugIn after a restart.
        onMessage = std::move (toInstrument);
        if (! plugIn())
        {
            error = "cannot make the sequencer port " + name + " (is there an ALSA sequencer?)";
            return false;
        }
        return true;
    }

    bool write (const juce::MidiMessage& m) override
    {
        // Keeps the output from being destroyed by a restart on the main thread while a message is
        // being sent from another one.
        const juce::ScopedLock sl (lock);
        // The normal case while the instrument restarts: there is no port, so the message is
        // refused.
        if (output == nullptr)
            return false;
        output->sendMessageNow (m);
        return true;
    }

    void modeChanged (SimulatedZelphoran::Mode mode) override
    {
        // Unplugs on every change of mode, even when the new mode has a port too. If the main loop
        // misses a short restart and sees normal turn straight into loader, programs still see the
        // port go and come back.
        if (isPlugged())
        {
            unplug();
            say ("port " + name + " gone");
        }
        // The port stays away until a later change brings a mode in which the instrument is up.
        if (mode == SimulatedZelphoran::Mode::rebooting || mode == SimulatedZelphoran::Mode::off)
            return;
        // A failure here is not retried on its own; the next attempt comes with the next change of
        // mode.
        if (plugIn())
            say ("port " + name + " back");
        else
            say ("cannot make the sequencer port " + name + " again");
    }

    void close() override { unplug(); }
    juce::String describe() const override { return "the sequencer port " + name; }

private:
    bool isPlugged()
    {
        const juce::ScopedLock sl (lock);
        // The input alone tells, since plugIn and unplug make or drop both ports together.
        return input != nullptr;
    }

    bool plugIn()
    {
        const juce::ScopedLock sl (lock);
        // Already plugged in, so a second call makes no second client.
        if (input != nullptr)
            return true;
        input = SystemMidiService::createInput (name, this);
        output = SystemMidiService::createOutput (name);
        // Both directions or none: if one cannot be made, the other is given back, and a later
        // plugIn starts afresh.
        if (input == nullptr || output == nullptr)
        {
            input.reset();
            output.reset();
            return false;
        }
        // Started last, when both ports are there, so that an answer to the first message has an
        // output to go to.
        input->start();
        return true;
    }

    void unplug()
    {
        const juce::ScopedLock sl (lock);
        // Stopped before it is destroyed, so that no new callbacks begin on an object that is
        // going away.
        if (input != nullptr)
            input->stop();
        input.reset();
        output.reset();
    }

    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& m) override { onMessage (m); }

    juce::String name;
    std::function<void (const juce::MidiMessage&)> onMessage;
    juce::CriticalSection lock;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
};

/** What the instrument sends to the computer, handed on to the real port. */
class ToComputer final : public MidiInputPortCallback
{
public:
    explicit ToComputer (Link& l) : link (l) {}

    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& m) override
    {
        // Active Sensing is a steady keep-alive, sent on like the rest but left out of the log,
        // which it would flood.
        if (! m.isActiveSense())
            say ("sent " + bytesOf (m));
        if (! link.write (m))
            say ("send failed: the port did not take the whole message");
    }

private:
    // Not owned; the link must outlive this object. In main it is declared first and so destroyed
    // later.
    Link& link;
};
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
    // Read as UTF-8, so that port and file names with other than ASCII letters come through
    // unchanged.
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));
    // Looked for before parsing, so help is printed with status 0 even beside arguments that parse
    // would refuse.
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

    // The block below ends the instrument and its service before deleteAll runs and the status is
    // returned.
    int status = 0;
    {
        VirtualMidiService service;
        SimulatedZelphoran instrument (service, "Zelphoran");
        // The order decides: the version from the command line is set first, a state file may
        // replace it, and --loader comes last and holds whatever the file says.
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

        // Set after loadState, so restoring the saved settings prints no "stored" lines.
        instrument.onSettingChanged = [] (SimulatedZelphoran::Setting setting, unsigned char value)
        {
            // A command that the table does not know prints nothing. A known setting with a value
            // it does not take is shown as the bare number.
            if (auto* s = SettingTable::bySetCommand ((unsigned char) setting))
                say (juce::String ("stored ") + s->name + "=" + (s->takes (value) ? s->wordFor (value) : juce::String (value)));
        };

        // The computer's side of the instrument's virtual port, joined to the real port.
        std::unique_ptr<Link> link;
        if (options.rawmidi.isNotEmpty())
            link = std::make_unique<RawMidiLink> (options.rawmidi);
        else
            link = std::make_unique<SequencerLink> (options.seq);
        ToComputer toComputer (*link);
        auto fromInstrument = service.openInput (0, &toComputer);
        auto toInstrument = service.openOutput (0);
        jassert (fromInstrument != nullptr && toInstrument != nullptr);

        // The callback holds toInstrument by reference, so the output is opened before this and
        // reset only after the link is closed.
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
            // Started only once the real port is open, so that the instrument's messages have
            // somewhere to go.
            fromInstrument->start();
            auto mode = instrument.getMode();
            say ("ready: the Zelphoran, " + modeText (mode, instrument) + ", on " + link->describe());

            int violationsTold = 0, droppedTold = 0;
            // Begins with the present state, so that only a change from here on is told.
            bool completeTold = instrument.isUploadComplete();
            // 50 ms: the wait ends at once for a signal and otherwise after this time, so the
            // checks below run about 20 times a second. A mode that lasts less than one tick can
            // pass unseen.
            const timespec tick { 0, 50 * 1000 * 1000 };
            for (;;)
            {
                // Gives the signal's number, or -1 when the time runs out, and both fall through
                // to the checks below. Equal signals do not queue: several SIGUSR1 that come
                // before the wait takes one send a single SysEx.
                const int taken = sigtimedwait (&takenSignals, nullptr, &tick);
                if (taken == SIGINT || taken == SIGTERM)
                    break;
                // Written straight to the link, past the instrument and ToComputer, so it goes out
                // in whatever mode the instrument is in. It is refused while a sequencer port is
                // gone.
                if (taken == SIGUSR1)
                    say (link->write (longSysex (options.longSysexBytes))
                             ? "sent a SysEx of " + juce::String (options.longSysexBytes) + " bytes"
                             : juce::String ("send failed: the long SysEx"));

                if (const auto now = instrument.getMode(); now != mode)
                {
                    mode = now;
                    say ("now " + modeText (mode, instrument));
                    link->modeChanged (mode);
                }
                // The flag follows the state both ways: when a new upload clears it, completeTold
                // goes back to false, and the next completed image is told and written again.
                if (const bool complete = instrument.isUploadComplete(); complete != completeTold)
                {
                    completeTold = complete;
                    if (complete)
                    {
                        const auto image = instrument.getUploadedImage();
                        // A failed write is reported but does not end the program; the upload is
                        // told as complete all the same.
                        if (options.image != juce::File() && ! options.image.replaceWithData (image.getData(), image.getSize()))
                            say ("cannot write " + options.image.getFullPathName());
                        say ("upload complete: " + juce::String ((int) image.getSize()) + " bytes");
                    }
                }
                const auto violations = instrument.getProtocolViolations();
                // The list is read from where the last tick stopped, so each violation is printed
                // once.
                for (; violationsTold < violations.size(); ++violationsTold)
                    say ("protocol violation: " + violations[violationsTold]);
                // Turns a running total into lines: a rise from 2 to 5 between two ticks prints
                // three.
                for (const int dropped = link->getDroppedSysex(); droppedTold < dropped; ++droppedTold)
                    say ("dropped a SysEx that came cut or too long");
            }
            say ("ending");
            fromInstrument->stop();
        }

        // Runs after a failed open as well. The link goes first, because its callback uses
        // toInstrument and ToComputer refers to the link.
        link->close();
        fromInstrument.reset();
        toInstrument.reset();
        // Saved even if the port did not open. A failed save is printed but leaves the exit status
        // as it was.
        if (options.state != juce::File() && ! saveState (instrument, options.state))
            std::fprintf (stderr, "zelphoran-instrument: cannot write %s\n", options.state.getFullPathName().toRawUTF8());
    }
    juce::DeletedAtShutdown::deleteAll();
    return status;
}
