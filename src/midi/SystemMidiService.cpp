// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemMidiService.h"

#include "DeviceListWatch.h"
#include "JuceMidiPorts.h"
#include "SystemMidiFamily.h"

namespace
{
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (auto& device : devices)
        names.add (device.name);
    return names;
}
} // namespace

std::unique_ptr<MidiService> MidiService::makeSystem() { return std::make_unique<SystemMidiService>(); }
void MidiService::releaseSystem() {}

SystemMidiService::SystemMidiService()
{
    SystemMidiFamily::prepare();
}

SystemMidiService::~SystemMidiService()
{
    deviceListWatch.reset();
}

void SystemMidiService::deviceListWatchingChanged (bool watching)
{
    if (! watching)
    {
        deviceListWatch.reset();
        return;
    }
    deviceListWatch = std::make_unique<DeviceListWatch> (
        []
        {
            const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
            juce::StringArray all;
            for (auto& d : juce::MidiInput::getAvailableDevices())
                all.add ("in " + d.identifier + " " + d.name);
            for (auto& d : juce::MidiOutput::getAvailableDevices())
                all.add ("out " + d.identifier + " " + d.name);
            return all;
        },
        [this] { notifyDeviceListChanged(); });
}

juce::String SystemMidiService::getMissingSystem()
{
    return SystemMidiFamily::missingSystem();
}

juce::StringArray SystemMidiService::getInputDeviceNames()
{
    const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
    return namesOf (juce::MidiInput::getAvailableDevices());
}

juce::StringArray SystemMidiService::getOutputDeviceNames()
{
    const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
    return namesOf (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> SystemMidiService::openInputPort (int index, MidiInputPortCallback* callback,
                                                                 OpenProblem& problem)
{
    const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
    auto devices = juce::MidiInput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()) || callback == nullptr)
        return {};

    SystemMidiFamily::probeInput (devices.getReference (index), problem);
    if (problem == OpenProblem::inUse)
        return {};
    return JuceMidiPorts::openInput (devices.getReference (index), callback);
}

std::unique_ptr<MidiOutputPort> SystemMidiService::openOutputPort (int index, OpenProblem& problem)
{
    const juce::ScopedLock sl (JuceMidiPorts::deviceLock());
    auto devices = juce::MidiOutput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};
    return SystemMidiFamily::openOutput (devices.getReference (index), problem);
}

std::unique_ptr<MidiInputPort> SystemMidiService::createInput (const juce::String& name, MidiInputPortCallback* callback)
{
    if (callback == nullptr)
        return {};
    return JuceMidiPorts::createInput (name, callback);
}

std::unique_ptr<MidiOutputPort> SystemMidiService::createOutput (const juce::String& name)
{
    return JuceMidiPorts::createOutput (name);
}
