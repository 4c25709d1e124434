// SPDX-License-Identifier: GPL-3.0-or-later
#include "JuceMidiPorts.h"

namespace
{
/** A JUCE input port, handing its messages on with this port as their source. */
class JuceInputPort final : public MidiInputPort,
                            private juce::MidiInputCallback
{
public:
    JuceInputPort (const juce::String& portName, MidiInputPortCallback* cb) : name (portName), callback (cb) {}

    /** Opens a device of the system. */
    void open (const juce::String& identifier)
    {
        const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
        input = juce::MidiInput::openDevice (identifier, this);
    }
    /** Makes a port of this program's own that others see as a device with this port's name. */
    void create()
    {
        const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
        input = juce::MidiInput::createNewDevice (name, this);
    }

    ~JuceInputPort() override
    {
        const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
        if (input != nullptr)
            input->stop();
        input.reset();
    }

    bool isOpen() const { return input != nullptr; }

    void start() override { input->start(); }
    void stop() override { input->stop(); }
    juce::String getName() const override { return name; }

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        callback->handleIncomingMidiMessage (this, message);
    }

    juce::String name;
    MidiInputPortCallback* callback;
    std::unique_ptr<juce::MidiInput> input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceInputPort)
};

/** A JUCE output port. It cannot tell a send that failed: used for the ports of this
    program's own, where no single device is at the far end to be gone, and on systems
    without ports of their own (SystemMidiFamily). */
class JuceOutputPort final : public MidiOutputPort
{
public:
    JuceOutputPort (juce::String deviceName, std::unique_ptr<juce::MidiOutput> port)
        : name (std::move (deviceName)), output (std::move (port))
    {
    }

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        output->sendMessageNow (message);
        return true;
    }

    juce::String getName() const override { return name; }

    ~JuceOutputPort() override
    {
        const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
        output.reset();
    }

private:
    juce::String name;
    std::unique_ptr<juce::MidiOutput> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceOutputPort)
};

std::unique_ptr<MidiInputPort> openedOrNull (std::unique_ptr<JuceInputPort> port)
{
    if (! port->isOpen())
        return {};
    return port;
}

std::unique_ptr<MidiOutputPort> outputOrNull (const juce::String& name, std::unique_ptr<juce::MidiOutput> output)
{
    if (output == nullptr)
        return {};
    return std::make_unique<JuceOutputPort> (name, std::move (output));
}
} // namespace

juce::CriticalSection& JuceMidiPorts::deviceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput (const juce::MidiDeviceInfo& device, MidiInputPortCallback* callback)
{
    auto port = std::make_unique<JuceInputPort> (device.name, callback);
    port->open (device.identifier);
    return openedOrNull (std::move (port));
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::openOutput (const juce::MidiDeviceInfo& device)
{
    const juce::ScopedLock sl (deviceLock());
    return outputOrNull (device.name, juce::MidiOutput::openDevice (device.identifier));
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::createInput (const juce::String& name, MidiInputPortCallback* callback)
{
    auto port = std::make_unique<JuceInputPort> (name, callback);
    port->create();
    return openedOrNull (std::move (port));
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::createOutput (const juce::String& name)
{
    const juce::ScopedLock sl (deviceLock());
    return outputOrNull (name, juce::MidiOutput::createNewDevice (name));
}
