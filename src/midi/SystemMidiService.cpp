#include "SystemMidiService.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace
{
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (auto& device : devices)
        names.add (device.name);
    return names;
}

/** A JUCE input port, handing its messages on with this port as their source. */
class SystemInputPort final : public MidiInputPort,
                              private juce::MidiInputCallback
{
public:
    SystemInputPort (const juce::MidiDeviceInfo& info, MidiInputPortCallback* cb)
        : name (info.name), callback (cb)
    {
        input = juce::MidiInput::openDevice (info.identifier, this);
    }

    ~SystemInputPort() override
    {
        if (input != nullptr)
            input->stop();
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemInputPort)
};

class SystemOutputPort final : public MidiOutputPort
{
public:
    SystemOutputPort (juce::String deviceName, std::unique_ptr<juce::MidiOutput> port)
        : name (std::move (deviceName)), output (std::move (port))
    {
    }

    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }
    juce::String getName() const override { return name; }

private:
    juce::String name;
    std::unique_ptr<juce::MidiOutput> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemOutputPort)
};
} // namespace

juce::StringArray SystemMidiService::getInputDeviceNames()
{
    return namesOf (juce::MidiInput::getAvailableDevices());
}

juce::StringArray SystemMidiService::getOutputDeviceNames()
{
    return namesOf (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> SystemMidiService::openInput (int index, MidiInputPortCallback* callback)
{
    auto devices = juce::MidiInput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()) || callback == nullptr)
        return {};

    auto port = std::make_unique<SystemInputPort> (devices.getReference (index), callback);
    if (! port->isOpen())
        return {};
    return port;
}

std::unique_ptr<MidiOutputPort> SystemMidiService::openOutput (int index)
{
    auto devices = juce::MidiOutput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    auto& info = devices.getReference (index);
    auto output = juce::MidiOutput::openDevice (info.identifier);
    if (output == nullptr)
        return {};
    return std::make_unique<SystemOutputPort> (info.name, std::move (output));
}
