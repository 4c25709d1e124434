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

    While connected it looks at the time of the last Active Sensing when the keep-alive
    limit would pass without another (a thread of its own sleeps until then), and at
    the device lists whenever they change: silence for longer than the keep-alive
    limit, or the instrument's port gone from the lists, is a lost instrument. Silence
    counts only once an Active Sensing has come on the connection: where the MIDI
    service filters them (Wine's driver does, and so do some drivers and interfaces on
    Windows) none ever comes, and the instrument is judged by its port and its
    answers. While not connected it waits for a Zelphoran to appear: a device plugged
    in (the lists changed), a message on the port of the instrument last connected
    (switched off and on again, its port stayed), or a port that another program held
    being let go (tried again twice a second while one is held: nothing tells when).
    Then it runs one quick search on a thread of its own and hands what answered to
    the owner. A port that comes and goes many times a second starts one search at a
    time, and at most one more once that has ended.

    Nothing here wakes while nothing changes: no look runs on a clock but the
    keep-alive's and the held port's. What the owner could not take while it was busy
    waits for lookSoon(), which the owner calls once it is free again.

    Everything here runs on the message thread, except the notifications and the
    keep-alive's thread, which only hand the news over to it.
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
        /** Clock::getMillisecondCounter() at the last Active Sensing of the connection;
            called on any thread. */
        virtual juce::uint32 getLastActiveSense() = 0;
        /** An Active Sensing has come on the connection: only then does its silence
            count; called on any thread. */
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

    /** Looks once, now: the news calls it; a test calls it with the clock it set. */
    void check();

    /** Looks once the messages of the moment are handled: the owner calls it when it
        is free to act again, for what came while it was not. */
    void lookSoon() { triggerAsyncUpdate(); }

    /** How often a port that another program holds is tried again. */
    static constexpr int heldPortRetryMs = 500;

    /** The ports another program held at the last search, tried again while not connected. */
    juce::StringArray getHeldPorts() const { return heldPorts; }

    /** True while a search for an appearing instrument runs. */
    bool isSearching() const noexcept { return searchThread != nullptr; }

    /** Searches started so far. */
    int getSearchesStarted() const noexcept { return searchesStarted; }

    /** The input port of the instrument last connected, listened to while not connected. */
    juce::String getKnownPort() const { return knownInputName; }

private:
    class SearchThread;
    class SilenceWatch;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void midiDeviceListChanged() override;
    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;

    bool connectedPortsListed();
    void watchSilence (bool connected);
    void updateHeldPorts();
    bool aHeldPortOpens();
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
    std::unique_ptr<SilenceWatch> silenceWatch;
    int searchesStarted = 0;

    juce::StringArray heldPorts;          // held by another program at the last search
    juce::StringArray detectorPortsSeen;  // the start-up search's held ports, as last taken

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionWatcher)
};
