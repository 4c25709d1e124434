// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualMidiService.h"

#include "platform/PromptStop.h"

struct VirtualMidiService::Device
{
    DeviceId id;
    juce::String name;
    Options options;
    std::atomic<bool> plugged { true };
    std::atomic<int> sendsBeforeFailing { -1 };   // -1: sends never fail
    std::atomic<bool> heldElsewhere { false };    // another program has it: nothing opens

    // Held while a message is handed to the far end, so that the far end can be let go
    // of (unplugAndForget) only once no call into it is in progress.
    juce::CriticalSection farLock;
    VirtualMidiDevice* far = nullptr; // guarded by farLock

    // Separate from farLock, so that a message from the device can pass the line while another is
    // being handed to the far end.
    juce::CriticalSection lineLock;
    LineFaults line;          // guarded by lineLock
    juce::Random lineRandom;  // guarded by lineLock
};

//==============================================================================
class VirtualMidiService::InputPort final : public MidiInputPort
{
public:
    InputPort (VirtualMidiService& s, std::shared_ptr<Device> d, MidiInputPortCallback* cb)
        : service (s), device (std::move (d)), callback (cb)
    {
        const juce::ScopedLock sl (service.deliveryLock);
        service.inputPorts.push_back (this);
        ++service.openInputs;
    }

    ~InputPort() override
    {
        // Waits for a delivery in progress on another thread, so that deliver does not use a port
        // that is being destroyed.
        const juce::ScopedLock sl (service.deliveryLock);
        auto& ports = service.inputPorts;
        ports.erase (std::remove (ports.begin(), ports.end(), this), ports.end());
        --service.openInputs;
    }

    void start() override
    {
        // Messages delivered before this point skip the port and are not kept for it.
        const juce::ScopedLock sl (service.deliveryLock);
        started = true;
    }

    void stop() override
    {
        // Taking the lock waits for a callback in progress on the delivery thread.
        const juce::ScopedLock sl (service.deliveryLock);
        started = false;
    }

    juce::String getName() const override { return device->name; }

    VirtualMidiService& service;
    std::shared_ptr<Device> device;
    MidiInputPortCallback* callback;
    bool started = false; // guarded by deliveryLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputPort)
};

//==============================================================================
class VirtualMidiService::OutputPort final : public MidiOutputPort
{
public:
    OutputPort (VirtualMidiService& s, std::shared_ptr<Device> d) : service (s), device (std::move (d))
    {
        ++service.openOutputs;
    }

    ~OutputPort() override { --service.openOutputs; }

    // False only when the allowed sends are used up: a message to an unplugged or silent device
    // still counts as sent.
    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        // Counted down by the sends that go well; stuck at 0 once it is gone.
        for (int left = device->sendsBeforeFailing.load(); left >= 0;)
        {
            if (left == 0)
                return false;
            // With 2 left, two sends take it to 1 and 0, and the third fails. A failed exchange
            // reloads left, so two threads cannot spend the same send, and a change to -1
            // meanwhile ends the loop.
            if (device->sendsBeforeFailing.compare_exchange_weak (left, left - 1))
                break;
        }

        // A message lost on the line has left this computer: the send went well.
        auto onTheWay = message;
        bool damaged = false;
        if (! service.passLine (*device, onTheWay, damaged))
            return true;

        // unplugAndForget clears far under this lock, so the pointer cannot go between the test
        // and the call.
        const juce::ScopedLock sl (device->farLock);
        if (device->plugged && device->far != nullptr)
        {
            if (damaged)
                device->far->receivedDamagedFromComputer (onTheWay);
            else
                device->far->receivedFromComputer (onTheWay);
        }
        return true;
    }

    juce::String getName() const override { return device->name; }

private:
    VirtualMidiService& service;
    std::shared_ptr<Device> device;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputPort)
};

//==============================================================================
class VirtualMidiService::DeliveryThread final : public juce::Thread
{
public:
    explicit DeliveryThread (VirtualMidiService& s) : juce::Thread ("virtual MIDI in"), service (s) {}

    ~DeliveryThread() override { stopPromptly (*this, ended, 2000); }

    void run() override
    {
        deliverUntilAskedToExit();
        ended.signal();
    }

private:
    VirtualMidiService& service;
    juce::WaitableEvent ended;

    void deliverUntilAskedToExit()
    {
        while (! threadShouldExit())
        {
            std::deque<Pending> batch;
            {
                const juce::ScopedLock sl (service.queueLock);
                batch.swap (service.queue);
            }

            if (batch.empty())
            {
                wait (100);
                continue;
            }

            for (auto& pending : batch)
                service.deliver (pending);
        }
    }
};

//==============================================================================
VirtualMidiService::VirtualMidiService() : thread (std::make_unique<DeliveryThread> (*this))
{
    thread->startThread (juce::Thread::Priority::high);
}

VirtualMidiService::~VirtualMidiService()
{
    // Ends delivery while the queue, the locks and the port list still exist; messages still
    // queued are dropped.
    thread.reset();
    jassert (openInputs == 0 && openOutputs == 0);
}

VirtualMidiService::DeviceId VirtualMidiService::plugIn (const juce::String& name,
                                                         VirtualMidiDevice* device,
                                                         Options options)
{
    DeviceId id;
    {
        const juce::ScopedLock sl (deviceLock);
        auto entry = std::make_shared<Device>();
        entry->id = id = (int) devices.size();
        entry->name = name;
        entry->far = device;
        entry->options = options;
        devices.push_back (entry);
    }

    if (onDevicePluggedIn)
        onDevicePluggedIn (id);

    notifyDeviceListChanged();
    return id;
}

void VirtualMidiService::unplug (DeviceId id)
{
    {
        const juce::ScopedLock sl (deviceLock);
        // exchange returns the old state, so unplugging twice tells the listeners once.
        if (! juce::isPositiveAndBelow (id, (int) devices.size()) || ! devices[(size_t) id]->plugged.exchange (false))
            return;
    }
    notifyDeviceListChanged();
}

void VirtualMidiService::plugInAgain (DeviceId id)
{
    {
        const juce::ScopedLock sl (deviceLock);
        if (! juce::isPositiveAndBelow (id, (int) devices.size()) || devices[(size_t) id]->plugged.exchange (true))
            return;
    }
    notifyDeviceListChanged();
}

// plugged goes false first, so that later sends turn back at their check. farLock is taken only
// after deviceLock is released: a far end busy with a message may itself need the device list
// before it can return.
void VirtualMidiService::unplugAndForget (DeviceId id)
{
    std::shared_ptr<Device> device;
    bool wasPlugged = false;
    {
        const juce::ScopedLock sl (deviceLock);
        if (! juce::isPositiveAndBelow (id, (int) devices.size()))
            return;
        device = devices[(size_t) id];
        wasPlugged = device->plugged.exchange (false);
    }
    if (wasPlugged)
        notifyDeviceListChanged();

    // Waits for a send that saw the device still plugged and is inside the far end now.
    const juce::ScopedLock sl (device->farLock);
    device->far = nullptr;
}

void VirtualMidiService::failSendsAfter (DeviceId id, int sendsLeft)
{
    const juce::ScopedLock sl (deviceLock);
    // Anything below -1 becomes -1, the value that means no limit; 0 makes the next send fail.
    if (juce::isPositiveAndBelow (id, (int) devices.size()))
        devices[(size_t) id]->sendsBeforeFailing = juce::jmax (-1, sendsLeft);
}

void VirtualMidiService::setLineFaults (DeviceId id, LineFaults faults)
{
    std::shared_ptr<Device> device;
    {
        const juce::ScopedLock sl (deviceLock);
        if (! juce::isPositiveAndBelow (id, (int) devices.size()))
            return;
        device = devices[(size_t) id];
    }

    const juce::ScopedLock sl (device->lineLock);
    device->line = faults;
    // Seeding under the same lock as the new chances starts the sequence afresh, with no draw from
    // the old one in between.
    device->lineRandom.setSeed (faults.seed);
}

bool VirtualMidiService::passLine (Device& device, juce::MidiMessage& message, bool& damaged)
{
    damaged = false;
    int byteIndex = -1, bit = 0;
    {
        const juce::ScopedLock sl (device.lineLock);
        // A sound line returns before drawing, so its messages do not move the random sequence on.
        if (device.line.lossChance <= 0 && device.line.damageChance <= 0)
            return true;

        auto& random = device.lineRandom;
        // nextDouble is at least 0 and below 1: a chance of 0 loses nothing and a chance of 1
        // loses every message.
        if (random.nextDouble() < device.line.lossChance)
        {
            ++messagesLost;
            return false;
        }

        const int size = message.getRawDataSize();
        if (size > 2 && random.nextDouble() < device.line.damageChance)
        {
            // Picks from 1 to size - 2, sparing the first and last bytes. A 3-byte message can
            // only be hit in byte 1, a 10-byte one in bytes 1 to 8; shorter than 3 has no byte
            // between, hence the size test.
            byteIndex = 1 + random.nextInt (size - 2);
            bit = random.nextInt (6);
        }
    }

    if (byteIndex >= 0)
    {
        // getRawData is read-only, so the flip is made in a copy and the message rebuilt with its
        // old time stamp. With bit 2, a byte 0x40 becomes 0x44; a data byte stays below 0x80, as
        // bit 7 is not touched.
        juce::HeapBlock<juce::uint8> bytes ((size_t) message.getRawDataSize());
        std::memcpy (bytes.get(), message.getRawData(), (size_t) message.getRawDataSize());
        bytes[byteIndex] ^= (juce::uint8) (1 << bit);
        message = juce::MidiMessage (bytes.get(), message.getRawDataSize(), message.getTimeStamp());
        damaged = true;
        ++messagesDamaged;
    }
    return true;
}

void VirtualMidiService::sendToComputer (DeviceId id, const juce::MidiMessage& message)
{
    auto onTheWay = message;
    {
        std::shared_ptr<Device> device;
        {
            const juce::ScopedLock sl (deviceLock);
            if (juce::isPositiveAndBelow (id, (int) devices.size()))
                device = devices[(size_t) id];
        }
        bool damaged = false;
        // The line acts before the queue, so a lost message is not queued. With an unknown id the
        // line is skipped, and deliver then finds no port that matches.
        if (device != nullptr && ! passLine (*device, onTheWay, damaged))
            return;
    }
    {
        const juce::ScopedLock sl (queueLock);
        queue.push_back ({ id, onTheWay });
    }
    thread->notify();
}

void VirtualMidiService::deliver (const Pending& pending)
{
    const juce::ScopedLock sl (deliveryLock);
    // The lock is re-entrant, so a callback may open a port here; an index survives the vector
    // growing, where an iterator would not.
    for (size_t i = 0; i < inputPorts.size(); ++i)
    {
        auto* port = inputPorts[i];
        // plugged is tested at delivery, so messages still queued when the device is unplugged are
        // dropped.
        if (port->started && port->device->id == pending.id && port->device->plugged)
            port->callback->handleIncomingMidiMessage (port, pending.message);
    }
}

// The index counts only plugged devices that have the wanted port. If the first device has no
// input, the second has one, the third is unplugged and the fourth has one, input 1 is the fourth.
// An index out of range gives null.
std::shared_ptr<VirtualMidiService::Device> VirtualMidiService::findDevice (bool inputs, int index)
{
    const juce::ScopedLock sl (deviceLock);
    int position = 0;
    for (auto& device : devices)
    {
        if (! device->plugged || ! (inputs ? device->options.hasInput : device->options.hasOutput))
            continue;
        if (position++ == index)
            return device;
    }
    return {};
}

void VirtualMidiService::setMissingSystem (const juce::String& whatIsMissing)
{
    const juce::ScopedLock sl (deviceLock);
    missingSystem = whatIsMissing;
}

juce::String VirtualMidiService::getMissingSystem()
{
    const juce::ScopedLock sl (deviceLock);
    return missingSystem;
}

juce::StringArray VirtualMidiService::getInputDeviceNames()
{
    const juce::ScopedLock sl (deviceLock);
    juce::StringArray names;
    // Same filter and order as findDevice, so a name's position here is the index that openInput
    // takes, as long as no device comes or goes in between.
    for (auto& device : devices)
        if (device->plugged && device->options.hasInput)
            names.add (device->name);
    return names;
}

juce::StringArray VirtualMidiService::getOutputDeviceNames()
{
    const juce::ScopedLock sl (deviceLock);
    juce::StringArray names;
    for (auto& device : devices)
        if (device->plugged && device->options.hasOutput)
            names.add (device->name);
    return names;
}

void VirtualMidiService::holdInAnotherProgram (DeviceId id, bool held)
{
    const juce::ScopedLock sl (deviceLock);
    for (auto& device : devices)
        if (device->id == id)
            device->heldElsewhere = held;
}

std::unique_ptr<MidiInputPort> VirtualMidiService::openInputPort (int index, MidiInputPortCallback* callback,
                                                                  OpenProblem& problem)
{
    auto device = findDevice (true, index);
    if (device != nullptr && device->heldElsewhere)
        problem = OpenProblem::inUse;
    if (device == nullptr || device->heldElsewhere || ! device->options.inputOpens || callback == nullptr)
        return {};
    return std::make_unique<InputPort> (*this, std::move (device), callback);
}

std::unique_ptr<MidiOutputPort> VirtualMidiService::openOutputPort (int index, OpenProblem& problem)
{
    auto device = findDevice (false, index);
    if (device != nullptr && device->heldElsewhere)
        problem = OpenProblem::inUse;
    if (device == nullptr || device->heldElsewhere || ! device->options.outputOpens)
        return {};
    return std::make_unique<OutputPort> (*this, std::move (device));
}
