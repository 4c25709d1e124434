// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiService.h"

#include "MidiTraffic.h"

#include <algorithm>
#include <atomic>

namespace
{
// Wraps each port a service opens, so that its messages reach MidiTraffic as well as the program,
// and keeps the process's current service and the listeners to its device lists. Opening goes
// through the service's own openInputPort or openOutputPort, and the caller gets the wrapper,
// which owns the port inside. Incoming messages run from the inner port through the wrapper to the
// caller's callback; outgoing ones run the other way. Listeners share one lock, and the first to
// come and the last to go switch the device watching.
std::atomic<MidiService*> installedService { nullptr };

// The ports handed out: a service's own, telling MidiTraffic what passes. The input
// hands itself to the callback as the source, as the service's port would have.
class WatchedInput final : public MidiInputPort,
                           private MidiInputPortCallback
{
public:
    explicit WatchedInput (MidiInputPortCallback* c) : callback (c) {}

    // Called before start(), so name is set before the input thread reads it for MidiTraffic.
    void take (std::unique_ptr<MidiInputPort> p)
    {
        port = std::move (p);
        name = port->getName();
    }

    bool isOpen() const noexcept { return port != nullptr; }
    /** What the service's port is opened with. */
    MidiInputPortCallback* asCallback() noexcept { return this; }

    void start() override { port->start(); }
    void stop() override { port->stop(); }
    juce::String getName() const override { return name; }

private:
    MidiInputPortCallback* callback;
    std::unique_ptr<MidiInputPort> port;   // the service's, opened with this as its callback
    juce::String name;

    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override
    {
        MidiTraffic::tell (MidiTraffic::Direction::in, name, message);
        if (callback != nullptr)
            callback->handleIncomingMidiMessage (this, message);
    }

    void handleCutSysex (MidiInputPort*, int bytesReceived) override
    {
        if (callback != nullptr)
            callback->handleCutSysex (this, bytesReceived);
    }
};

class WatchedOutput final : public MidiOutputPort
{
public:
    // name reads the member port, not p, which is already moved from; port must therefore stay
    // declared before name.
    explicit WatchedOutput (std::unique_ptr<MidiOutputPort> p) : port (std::move (p)), name (port->getName()) {}

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        // Sent first, so that MidiTraffic is told the result along with the message.
        const bool sent = port->sendMessageNow (message);
        MidiTraffic::tell (MidiTraffic::Direction::out, name, message, sent);
        return sent;
    }

    juce::String getName() const override { return name; }

private:
    std::unique_ptr<MidiOutputPort> port;
    const juce::String name;
};
} // namespace

MidiService& MidiService::current()
{
    // Made on the first call, even when another service is installed, and kept until the process
    // ends.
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
    // Stands when the service returns null without giving a reason.
    auto why = OpenProblem::failed;
    // The wrapper comes before the port, because the port is opened with it as its callback.
    auto watched = std::make_unique<WatchedInput> (callback);
    if (auto port = openInputPort (index, watched->asCallback(), why))
        watched->take (std::move (port));
    if (problem != nullptr)
        *problem = watched->isOpen() ? OpenProblem::none : why;
    if (! watched->isOpen())
        return nullptr;
    return watched;
}

std::unique_ptr<MidiOutputPort> MidiService::openOutput (int index, OpenProblem* problem)
{
    auto why = OpenProblem::failed;
    auto port = openOutputPort (index, why);
    if (problem != nullptr)
        *problem = port != nullptr ? OpenProblem::none : why;
    if (port == nullptr)
        return nullptr;
    return std::make_unique<WatchedOutput> (std::move (port));
}

void MidiService::addDeviceListListener (DeviceListListener* listener)
{
    bool first = false;
    {
        const juce::ScopedLock sl (listenerLock);
        if (listener == nullptr || std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            return;
        listeners.push_back (listener);
        // True only on the step from none to one, as a null or repeated listener has returned
        // above.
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
    // Called with the lock released: a service that waits here for its watching thread would
    // otherwise block while that thread waits for the lock in notifyDeviceListChanged.
    if (last)
        deviceListWatchingChanged (false);
}

void MidiService::notifyDeviceListChanged()
{
    // Held while the listeners are called, so that one removed has returned first.
    const juce::ScopedLock sl (listenerLock);
    // A listener must not add or remove listeners from this call: the lock lets the same thread in
    // again, and the vector would change under the loop.
    for (auto* listener : listeners)
        listener->midiDeviceListChanged();
}
