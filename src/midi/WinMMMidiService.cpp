// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinMMMidiService.h"

#include "DeviceListWatch.h"
#include "WinMMInputPort.h"
#include "WinMMOutputPort.h"

namespace
{
// Lists and opens WinMM devices through the api it is given. Both lists and both opens rest on
// names(), where a position is also WinMM's device number, so an index is checked against a fresh
// list and then handed to the port unchanged. Of a port's failures only allocated is told apart,
// as inUse. While watching is on, a DeviceListWatch holds two callbacks into this object, one to
// describe the devices and one to announce a change.
MidiService::OpenProblem problemOf (WinMM::Result failure)
{
    return failure == WinMM::allocated ? MidiService::OpenProblem::inUse : MidiService::OpenProblem::failed;
}
} // namespace

WinMMMidiService::WinMMMidiService (WinMM::Api& a) : api (a) {}

// The watch's callbacks use this object, so it goes first.
WinMMMidiService::~WinMMMidiService() { deviceListWatch.reset(); }

juce::StringArray WinMMMidiService::names (bool inputs)
{
    juce::StringArray all;
    const auto count = inputs ? api.numInputs() : api.numOutputs();
    for (juce::uint32 i = 0; i < count; ++i)
    {
        juce::String name;
        if ((inputs ? api.inputName (i, name) : api.outputName (i, name)) != WinMM::noError)
            name = {};   // the device went while the list was read: its place stays
        // Skipping a nameless device would shift those after it, and an open would reach the wrong
        // one.
        all.add (name);
    }
    // Three devices called "Synth" become "Synth", "Synth-2" and "Synth-3".
    all.appendNumbersToDuplicates (false, false, juce::CharPointer_UTF8 ("-"), juce::CharPointer_UTF8 (""));
    return all;
}

juce::StringArray WinMMMidiService::getInputDeviceNames() { return names (true); }
juce::StringArray WinMMMidiService::getOutputDeviceNames() { return names (false); }

std::unique_ptr<MidiInputPort> WinMMMidiService::openInputPort (int index, MidiInputPortCallback* callback,
                                                                OpenProblem& problem)
{
    const auto all = names (true);
    // An index out of range leaves problem as the caller set it.
    if (! juce::isPositiveAndBelow (index, all.size()))
        return {};
    auto failure = WinMM::noError;
    auto port = WinMMInputPort::open (api, (juce::uint32) index, all[index], callback, failure);
    if (port == nullptr)
        problem = problemOf (failure);
    return port;
}

std::unique_ptr<MidiOutputPort> WinMMMidiService::openOutputPort (int index, OpenProblem& problem)
{
    const auto all = names (false);
    if (! juce::isPositiveAndBelow (index, all.size()))
        return {};
    auto failure = WinMM::noError;
    // A busy device is tried four times, 100 ms apart, so this can block for about 300 ms before
    // inUse is reported.
    auto port = WinMMOutputPort::open (api, (juce::uint32) index, all[index], failure);
    if (port == nullptr)
        problem = problemOf (failure);
    return port;
}

void WinMMMidiService::deviceListWatchingChanged (bool watching)
{
    if (! watching)
    {
        deviceListWatch.reset();
        return;
    }
    deviceListWatch = std::make_unique<DeviceListWatch> (
        [this]
        {
            // The interface path tells a device plugged in again from the one that went.
            juce::StringArray all;
            const auto inputs = names (true), outputs = names (false);
            // The "in" and "out" prefixes keep a device's two entries distinct.
            for (int i = 0; i < inputs.size(); ++i)
                all.add ("in " + api.inputInterface ((juce::uint32) i) + " " + inputs[i]);
            for (int i = 0; i < outputs.size(); ++i)
                all.add ("out " + api.outputInterface ((juce::uint32) i) + " " + outputs[i]);
            return all;
        },
        [this] { notifyDeviceListChanged(); });
}
