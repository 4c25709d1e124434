#include "SystemMidiService.h"

#include <juce_audio_devices/juce_audio_devices.h>

#if JUCE_LINUX
 #include <alsa/asoundlib.h>
#endif

namespace
{
#if JUCE_LINUX
void ignoreAlsaError (const char*, int, const char*, int, const char*, ...) {}

/** Opens and closes the sequencer as JUCE's MIDI code does: 0 or ALSA's error code. */
int openSequencer()
{
    snd_seq_t* handle = nullptr;
    const int result = snd_seq_open (&handle, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (result >= 0)
        snd_seq_close (handle);
    return result;
}
#endif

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
    SystemInputPort (const juce::String& portName, MidiInputPortCallback* cb) : name (portName), callback (cb) {}

    /** Opens a device of the system. */
    void open (const juce::String& identifier) { input = juce::MidiInput::openDevice (identifier, this); }
    /** Makes a port of this program's own that others see as a device with this port's name. */
    void create() { input = juce::MidiInput::createNewDevice (name, this); }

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

SystemMidiService::SystemMidiService()
{
#if JUCE_LINUX
    snd_lib_error_set_handler (ignoreAlsaError);
#endif
}

juce::String SystemMidiService::getMissingSystem()
{
#if JUCE_LINUX
    const int result = openSequencer();
    if (result >= 0)
        return {};
    if (result == -ENOENT || result == -ENODEV)
        return "the ALSA sequencer /dev/snd/seq is missing (its kernel module snd-seq is not loaded, "
               "or this computer has no sound devices)";
    return juce::String ("the ALSA sequencer /dev/snd/seq cannot be opened (") + snd_strerror (result) + ")";
#else
    return {};
#endif
}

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

    auto port = std::make_unique<SystemInputPort> (devices.getReference (index).name, callback);
    port->open (devices.getReference (index).identifier);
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

std::unique_ptr<MidiInputPort> SystemMidiService::createInput (const juce::String& name, MidiInputPortCallback* callback)
{
    if (callback == nullptr)
        return {};
    auto port = std::make_unique<SystemInputPort> (name, callback);
    port->create();
    if (! port->isOpen())
        return {};
    return port;
}

std::unique_ptr<MidiOutputPort> SystemMidiService::createOutput (const juce::String& name)
{
    auto output = juce::MidiOutput::createNewDevice (name);
    if (output == nullptr)
        return {};
    return std::make_unique<SystemOutputPort> (name, std::move (output));
}
