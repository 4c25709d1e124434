// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiService.h"
#include "VirtualMidiDevice.h"

#include <atomic>
#include <deque>
#include <functional>
#include <vector>

/**
    MIDI devices plugged together by code: a device with an input and an output port,
    silent devices, ports that cannot be opened.

    Messages from a device to the computer are queued and delivered on a thread of
    the service's own, as a MIDI driver delivers them, to every started input port of
    that device. Messages to a device reach its VirtualMidiDevice on the sending
    thread. Close every port before the service is destroyed.
*/
class VirtualMidiService final : public MidiService
{
public:
    struct Options
    {
        bool hasInput = true;       // the device shows up in the input list
        bool hasOutput = true;      // the device shows up in the output list
        bool inputOpens = true;     // opening its input succeeds
        bool outputOpens = true;    // opening its output succeeds
    };

    using DeviceId = int;

    /** What the line to a device does to its messages, in both directions, drawn from
        a seed so that a run can be repeated. A damaged message has one bit flipped in
        one byte between its first and its last; only bits 0 to 5, since the
        instrument's 7-bit checksum cannot see a flip of bit 6 of a packed byte (it
        moves an unpacked byte by 128), so such damage would be undetectable by design
        rather than a fault of either end. */
    struct LineFaults
    {
        double lossChance = 0;     // the message does not arrive at all
        double damageChance = 0;   // the message arrives with one bit flipped
        juce::int64 seed = 1;
    };

    VirtualMidiService();
    ~VirtualMidiService() override;

    /** Plugs a device in at the end of the lists. A null device is a silent one. */
    DeviceId plugIn (const juce::String& name, VirtualMidiDevice* device, Options options);
    DeviceId plugIn (const juce::String& name, VirtualMidiDevice* device) { return plugIn (name, device, Options()); }

    /** Takes the device off the lists; its open ports go dead. Any thread may call it,
        also one that holds a lock of the device's own. Like plugIn and plugInAgain it
        tells the device-list listeners, on the calling thread. */
    void unplug (DeviceId id);

    /** Plugs an unplugged device in again: it shows up where it stood in the lists
        before, as a device that the system enumerates again in its old place. */
    void plugInAgain (DeviceId id);

    /** Unplugs the device and lets go of its far end: returns once no message is being
        handed to it, and none will be. A device calls this first in its destructor;
        it must not hold a lock that its receivedFromComputer takes. */
    void unplugAndForget (DeviceId id);

    /** Plays a device whose port goes from under the ports open to it, as a system's
        sequencer port goes with its program: after sendsLeft more sends to the device
        (0: at once) every send to it fails and reaches nothing; -1 (the start) never.
        The lists are not touched; unplug() takes it off them. */
    void failSendsAfter (DeviceId id, int sendsLeft);

    /** Plays another program holding the device, as WinMM lets one program at a time
        use a device: its ports do not open (OpenProblem::inUse) until it lets go.
        Ports open already stay open. */
    void holdInAnotherProgram (DeviceId id, bool held);

    /** Sets the faults of the line to the device; LineFaults() for a sound line. */
    void setLineFaults (DeviceId id, LineFaults faults);

    /** Messages lost and damaged on the lines so far, both directions. */
    int getMessagesLost() const noexcept    { return messagesLost.load(); }
    int getMessagesDamaged() const noexcept { return messagesDamaged.load(); }

    /** Queues a message from the device to the computer. */
    void sendToComputer (DeviceId id, const juce::MidiMessage& message);

    /** Called when a device has been plugged in, on the thread that plugged it, with
        none of the service's locks held: the moment a system's MIDI service would tell
        of a new device, before whoever plugged it in goes on. Set it before devices come. */
    std::function<void (DeviceId)> onDevicePluggedIn;

    /** Plays a computer without a MIDI system: getMissingSystem() returns this (empty:
        there is one again). The device lists stay as they are. */
    void setMissingSystem (const juce::String& whatIsMissing);
    juce::String getMissingSystem() override;

    /** Ports of this service that are open now. */
    int getNumOpenInputs() const noexcept  { return openInputs.load(); }
    int getNumOpenOutputs() const noexcept { return openOutputs.load(); }

    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;

private:
    std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPortCallback* callback, OpenProblem& problem) override;
    std::unique_ptr<MidiOutputPort> openOutputPort (int index, OpenProblem& problem) override;

    struct Device;
    class InputPort;
    class OutputPort;
    class DeliveryThread;

    struct Pending
    {
        DeviceId id;
        juce::MidiMessage message;
    };

    std::shared_ptr<Device> findDevice (bool inputs, int index);

    /** What the device's line does to one message: false when it is lost; message
        damaged in place when it is damaged (damaged set). */
    bool passLine (Device& device, juce::MidiMessage& message, bool& damaged);
    void deliver (const Pending& pending);

    juce::CriticalSection deviceLock;
    std::vector<std::shared_ptr<Device>> devices;

    // Held while a callback runs, so that InputPort::stop() waits for it to finish.
    juce::CriticalSection deliveryLock;
    std::vector<InputPort*> inputPorts;

    juce::CriticalSection queueLock;
    std::deque<Pending> queue;

    juce::String missingSystem;   // under deviceLock

    std::atomic<int> openInputs { 0 }, openOutputs { 0 };
    std::atomic<int> messagesLost { 0 }, messagesDamaged { 0 };
    std::unique_ptr<DeliveryThread> thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMidiService)
};
