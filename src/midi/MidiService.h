// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiInputPort.h"
#include "MidiInputPortCallback.h"
#include "MidiOutputPort.h"

#include <memory>
#include <vector>

/**
    The computer's MIDI devices: their names by device index, and opening a port by
    device index. Device indexes are positions in the lists as they stand now.

    The process has one current service: the system's unless another was installed
    (the virtual service in tests and the demo program). Every port opened through
    openInput and openOutput tells MidiTraffic what passes through it.
*/
class MidiService
{
public:
    virtual ~MidiService() = default;

    virtual juce::StringArray getInputDeviceNames() = 0;
    virtual juce::StringArray getOutputDeviceNames() = 0;

    /** Why a port did not open. */
    enum class OpenProblem
    {
        none,
        /** Another program holds the device, which the system lets one program use at a
            time (WinMM's devices; a raw MIDI device behind ALSA's sequencer). */
        inUse,
        /** Gone, out of memory, refused: nothing the person can free. */
        failed
    };

    /** Opens input device index with the callback (not owned); nullptr if it cannot be
        opened, with the reason in problem when it is given. The port delivers nothing
        until it is started. */
    std::unique_ptr<MidiInputPort> openInput (int index, MidiInputPortCallback* callback, OpenProblem* problem = nullptr);

    /** Opens output device index; nullptr if it cannot be opened, with the reason in
        problem when it is given. */
    std::unique_ptr<MidiOutputPort> openOutput (int index, OpenProblem* problem = nullptr);

    /** When the computer has no MIDI system at all (no device can ever show up, as
        without ALSA's sequencer on Linux): what is missing, as a clause that can follow
        "no MIDI system: ". Empty when there is a MIDI system, with or without devices. */
    virtual juce::String getMissingSystem() { return {}; }

    /** Told when a device has come or gone from the lists. */
    class DeviceListListener
    {
    public:
        virtual ~DeviceListListener() = default;

        /** Called on any thread, with a lock of the service held: keep it short (hand
            the news over to the message thread). */
        virtual void midiDeviceListChanged() = 0;
    };

    /** Adds a listener (not owned); remove it before it goes. Call on the message
        thread: the system's service starts watching its devices then. */
    void addDeviceListListener (DeviceListListener* listener);
    /** Removes it; once this has returned, it is not being called. */
    void removeDeviceListListener (DeviceListListener* listener);

    static MidiService& current();

    /** The system's own service: WinMM's on Windows, JUCE's (ALSA, CoreMIDI) elsewhere. */
    static std::unique_ptr<MidiService> makeSystem();

    /** Called last in main, once every port is closed: lets the system's MIDI layer go
        before the process ends. Under Wine, whose ALSA MIDI driver keeps a thread of
        its own waiting inside the driver, that thread is ended first: Wine faults when
        it ends a thread waiting there, and the process then dies of a segmentation
        fault instead of ending with its status. Elsewhere nothing is needed. */
    static void releaseSystem();

    /** Installs another service (not owned); nullptr goes back to the system's. */
    static void setCurrent (MidiService* service);

protected:
    /** The service's own opening: sets problem when it returns nullptr. */
    virtual std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPortCallback* callback, OpenProblem& problem) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutputPort (int index, OpenProblem& problem) = 0;

    /** Tells every listener that the device lists have changed. */
    void notifyDeviceListChanged();

    /** The first listener has come (true) or the last has gone (false): a service
        that has to ask its system for news of its devices starts or stops here. */
    virtual void deviceListWatchingChanged (bool watching) { juce::ignoreUnused (watching); }

private:
    juce::CriticalSection listenerLock;
    std::vector<DeviceListListener*> listeners;   // guarded by listenerLock
};
