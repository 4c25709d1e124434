// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiService.h"
#include "protocol/QuickSearch.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    Watches the instrument on its own, so that the lamp tells the truth without
    anyone touching the panel.

    While connected it looks, ten times a second, at the time of the last Active
    Sensing, and at the device lists whenever they change: silence for longer than
    the keep-alive limit, or the instrument's port gone from the lists, is a lost
    instrument. Silence counts only once an Active Sensing has come on the
    connection: where the MIDI service filters them (Wine's driver does, and so do
    some drivers and interfaces on Windows) none ever comes, and the instrument is
    judged by its port and its answers. While not connected it waits for a Zelphoran to appear: a device
    plugged in (the lists changed), or a message on the port of the instrument last
    connected (switched off and on again, its port stayed). Then it runs one quick
    search on a thread of its own and hands what answered to the owner. A port that
    comes and goes many times a second starts one search at a time, and at most one
    more once that has ended.

    Everything here runs on the message thread, except the two notifications that
    only hand the news over to it.
*/
class ConnectionWatcher final : private juce::Timer,
                                private juce::AsyncUpdater,
                                private MidiService::DeviceListListener,
                                private MidiInputPortCallback
{
public:
    /** What the watcher reads from and reports to: the application object. */
    class Owner
    {
    public:
        virtual ~Owner() = default;

        /** The input of the open connection; null while not connected. */
        virtual MidiInputPort* getConnectedInput() = 0;
        /** The output of the open connection; null while not connected. */
        virtual MidiOutputPort* getConnectedOutput() = 0;
        /** Clock::getMillisecondCounter() at the last Active Sensing of the connection. */
        virtual juce::uint32 getLastActiveSense() = 0;
        /** An Active Sensing has come on the connection: only then does its silence count. */
        virtual bool isActiveSenseHeard() = 0;
        /** True when nothing runs that a lost or returned instrument must wait for. */
        virtual bool isFreeToAct() = 0;
        /** The connected instrument is gone. */
        virtual void instrumentLost() = 0;
        /** Zelphorans answered the search while not connected (in the order of their
            outputs); true when the owner took the news, false when it must come again. */
        virtual bool instrumentsAppeared (const std::vector<QuickSearch::Found>& found) = 0;
    };

    /** The longest silence of a connected instrument, in milliseconds. */
    static constexpr juce::uint32 keepAliveLimitMs = 300;

    explicit ConnectionWatcher (Owner& owner);
    ~ConnectionWatcher() override;

    /** Looks once, now: the timer calls it; a test calls it with the clock it set. */
    void check();

    /** True while a search for an appearing instrument runs. */
    bool isSearching() const noexcept { return searchThread != nullptr; }

    /** Searches started so far. */
    int getSearchesStarted() const noexcept { return searchesStarted; }

    /** The input port of the instrument last connected, listened to while not connected. */
    juce::String getKnownPort() const { return knownInputName; }

private:
    class SearchThread;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void midiDeviceListChanged() override;
    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;

    bool connectedPortsListed();
    void listenToKnownPort();
    void stopListening();
    void startSearch();
    void takeSearchResult();

    Owner& owner;
    std::atomic<bool> listChanged { false };   // the device lists changed since the last look
    std::atomic<bool> heard { false };         // the known port spoke since the last look
    bool searchWanted = false;

    juce::String knownInputName;
    std::unique_ptr<MidiInputPort> listener;
    std::unique_ptr<SearchThread> searchThread;
    int searchesStarted = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionWatcher)
};
