// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiService.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<MidiService*> installedService { nullptr };
}

MidiService& MidiService::current()
{
    static const auto system = makeSystem();
    if (auto* service = installedService.load())
        return *service;
    return *system;
}

void MidiService::setCurrent (MidiService* service)
{
    installedService.store (service);
}

std::unique_ptr<MidiInputPort> MidiService::openInput (int index, MidiInputPortCallback* callback, OpenProblem* problem)
{
    auto why = OpenProblem::failed;
    auto port = openInputPort (index, callback, why);
    if (problem != nullptr)
        *problem = port != nullptr ? OpenProblem::none : why;
    return port;
}

std::unique_ptr<MidiOutputPort> MidiService::openOutput (int index, OpenProblem* problem)
{
    auto why = OpenProblem::failed;
    auto port = openOutputPort (index, why);
    if (problem != nullptr)
        *problem = port != nullptr ? OpenProblem::none : why;
    return port;
}

void MidiService::addDeviceListListener (DeviceListListener* listener)
{
    bool first = false;
    {
        const juce::ScopedLock sl (listenerLock);
        if (listener == nullptr || std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            return;
        listeners.push_back (listener);
        first = listeners.size() == 1;
    }
    if (first)
        deviceListWatchingChanged (true);
}

void MidiService::removeDeviceListListener (DeviceListListener* listener)
{
    bool last = false;
    {
        const juce::ScopedLock sl (listenerLock);
        const auto it = std::find (listeners.begin(), listeners.end(), listener);
        if (it == listeners.end())
            return;
        listeners.erase (it);
        last = listeners.empty();
    }
    if (last)
        deviceListWatchingChanged (false);
}

void MidiService::notifyDeviceListChanged()
{
    // Held while the listeners are called, so that one removed has returned first.
    const juce::ScopedLock sl (listenerLock);
    for (auto* listener : listeners)
        listener->midiDeviceListChanged();
}
