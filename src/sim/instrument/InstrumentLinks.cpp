// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentLinks.h"

#include "InstrumentReport.h"
#include "RawMidiPort.h"
#include "midi/SystemMidiService.h"

namespace ZelphoranInstrument
{
namespace
{
// Hands each call straight to the raw port and adds only the device string, which open() passes on
// and describe() returns.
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
        // Stored before plugIn(), because input->start() may let messages in at once and
        // handleIncomingMidiMessage() calls onMessage without checking that it is set.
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
        // The lock keeps unplug() from deleting the output during the send. Between unplug() and
        // the next plugIn() there is no output, so the message is refused with false, not queued.
        const juce::ScopedLock sl (lock);
        if (output == nullptr)
            return false;
        output->sendMessageNow (m);
        return true;
    }

    // Takes the port away on a mode change and makes a new one unless the new mode is rebooting or
    // off. Going from normal through rebooting to loader, the port goes at the first change, stays
    // away, and comes back at the second.
    void modeChanged (SimulatedZelphoran::Mode mode) override
    {
        if (isPlugged())
        {
            unplug();
            say ("port " + name + " gone");
        }
        if (mode == SimulatedZelphoran::Mode::rebooting || mode == SimulatedZelphoran::Mode::off)
            return;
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
        return input != nullptr;
    }

    // Makes both ports or neither: if one cannot be made the other is dropped too, so a non-null
    // input also means there is an output. Does nothing when already plugged in.
    bool plugIn()
    {
        const juce::ScopedLock sl (lock);
        if (input != nullptr)
            return true;
        input = SystemMidiService::createInput (name, this);
        output = SystemMidiService::createOutput (name);
        if (input == nullptr || output == nullptr)
        {
            input.reset();
            output.reset();
            return false;
        }
        input->start();
        return true;
    }

    // May be called again when nothing is plugged in, as happens when close() is followed by the
    // destructor.
    void unplug()
    {
        const juce::ScopedLock sl (lock);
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
} // namespace

// A raw MIDI device takes precedence when both options are set. The link comes back unopened.
std::unique_ptr<Link> makeLink (const Options& options)
{
    if (options.rawmidi.isNotEmpty())
        return std::make_unique<RawMidiLink> (options.rawmidi);
    return std::make_unique<SequencerLink> (options.seq);
}

void ToComputer::handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& m)
{
    // Active Sensing is left out of the log because it repeats constantly, but it is still
    // written, and a failed write of it is reported.
    if (! m.isActiveSense())
        say ("sent " + bytesOf (m));
    if (! link.write (m))
        say ("send failed: the port did not take the whole message");
}
} // namespace ZelphoranInstrument
