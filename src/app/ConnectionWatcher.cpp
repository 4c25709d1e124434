// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectionWatcher.h"

#include "platform/Clock.h"
#include "protocol/HWDetector.h"

namespace
{
// While no Active Sensing has come on the connection, how often the keep-alive's
// thread looks whether one has: often in the first seconds (an instrument sends one
// within a tenth of a second), then once a second, where none ever comes (Wine's driver).
constexpr int notHeardFirstLookMs = 50;
constexpr juce::uint32 notHeardFirstMs = 3000;
constexpr int notHeardLookMs = 1000;
// How long a search waits for a first answer: a Zelphoran answers within milliseconds,
// the rest of the wait only costs the search's own thread.
constexpr int searchTimeoutMs = 500;
} // namespace

/** One quick search on a thread of its own; tells the watcher when it has ended. */
class ConnectionWatcher::SearchThread final : public juce::Thread
{
public:
    explicit SearchThread (ConnectionWatcher& w) : juce::Thread ("Zelphoran scan"), watcher (w) {}

    ~SearchThread() override { stopThread (4000); }

    void run() override
    {
        QuickSearch::Options options;
        options.timeoutMs = searchTimeoutMs;
        options.everyInstrument = true;
        QuickSearch search (options);
        auto result = search.run ([this] { return threadShouldExit(); });
        {
            const juce::ScopedLock sl (lock);
            found = std::move (result);
            portsInUse = search.getPortsInUse();
        }
        ended = true;
        watcher.triggerAsyncUpdate();
    }

    std::vector<QuickSearch::Found> takeFound (juce::StringArray& inUse)
    {
        const juce::ScopedLock sl (lock);
        inUse = portsInUse;
        return std::move (found);
    }

    std::atomic<bool> ended { false };

private:
    ConnectionWatcher& watcher;
    juce::CriticalSection lock;
    std::vector<QuickSearch::Found> found;   // guarded by lock
    juce::StringArray portsInUse;            // guarded by lock
};

/** Sleeps until the connection's keep-alive limit would pass without another Active
    Sensing, and tells the watcher when it has: one wake for each time the limit
    could have passed (about three a second for an instrument that sends every
    100 ms), none on the message thread while the instrument speaks. */
class ConnectionWatcher::SilenceWatch final : public juce::Thread
{
public:
    explicit SilenceWatch (ConnectionWatcher& w) : juce::Thread ("Zelphoran alive"), watcher (w)
    {
        startThread (juce::Thread::Priority::low);
    }

    ~SilenceWatch() override
    {
        signalThreadShouldExit();
        notify();
        stopThread (2000);
    }

    void run() override
    {
        const auto started = juce::Time::getMillisecondCounter();
        while (! threadShouldExit())
        {
            auto& owner = watcher.owner;
            if (! owner.isActiveSenseHeard())
            {
                wait (juce::Time::getMillisecondCounter() - started < notHeardFirstMs ? notHeardFirstLookMs : notHeardLookMs);
                continue;
            }

            // The stamp before the clock (see check()).
            const juce::uint32 last = owner.getLastActiveSense();
            const juce::uint32 since = Clock::getMillisecondCounter() - last;
            if (since > keepAliveLimitMs)
            {
                // The watcher decides, on the message thread; while the owner is busy
                // the silence is told again each time the limit passes.
                watcher.triggerAsyncUpdate();
                wait ((int) keepAliveLimitMs);
                continue;
            }
            wait ((int) (keepAliveLimitMs + 1 - since));
        }
    }

private:
    ConnectionWatcher& watcher;
};

//==============================================================================
ConnectionWatcher::ConnectionWatcher (Owner& o) : owner (o)
{
    MidiService::current().addDeviceListListener (this);
    triggerAsyncUpdate();
}

ConnectionWatcher::~ConnectionWatcher()
{
    stopTimer();
    MidiService::current().removeDeviceListListener (this);
    silenceWatch.reset();
    searchThread.reset();
    stopListening();
    cancelPendingUpdate();
}

// The held port's retry runs as an asynchronous update, not in the timer's own
// callback: what the owner does with the news may show a box, and a timer callback
// that waits in a box holds every other timer of the program back.
void ConnectionWatcher::timerCallback()
{
    if (owner.getConnectedInput() == nullptr && searchThread == nullptr && owner.isFreeToAct() && aHeldPortOpens())
    {
        searchWanted = true;
        triggerAsyncUpdate();
    }
}

void ConnectionWatcher::midiDeviceListChanged()
{
    listChanged = true;
    triggerAsyncUpdate();
}

void ConnectionWatcher::handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage&)
{
    // Anything at all from the port of the instrument that went: it is back.
    if (! heard.exchange (true))
        triggerAsyncUpdate();
}

void ConnectionWatcher::handleAsyncUpdate()
{
    if (searchThread != nullptr && searchThread->ended)
        takeSearchResult();
    check();
}

//==============================================================================
void ConnectionWatcher::check()
{
    if (! owner.isFreeToAct())
        return;

    const bool connected = owner.getConnectedInput() != nullptr;
    watchSilence (connected);
    updateHeldPorts();

    if (connected)
    {
        heldPorts.clear();
        stopListening();
        heard = false;
        searchWanted = false;
        knownInputName = owner.getConnectedInput()->getName();

        // Read the stamp before the clock: a stamp written in between must not look
        // four billion milliseconds old.
        const juce::uint32 lastActiveSense = owner.getLastActiveSense();
        const bool silent = owner.isActiveSenseHeard()
                            && Clock::getMillisecondCounter() - lastActiveSense > keepAliveLimitMs;
        const bool unlisted = listChanged.exchange (false) && ! connectedPortsListed();
        if (silent || unlisted)
        {
            listenToKnownPort();
            watchSilence (false);
            owner.instrumentLost();
            // The owner was busy with its box: what came meanwhile is looked at now.
            triggerAsyncUpdate();
        }
        return;
    }

    if (listChanged.exchange (false))
    {
        searchWanted = true;
        // A port that comes back is listened to again: switched off, it may return later.
        stopListening();
    }
    if (heard.exchange (false))
        searchWanted = true;

    if (listener == nullptr)
        listenToKnownPort();

    if (searchWanted && searchThread == nullptr)
        startSearch();
    updateHeldPorts();
}

void ConnectionWatcher::watchSilence (bool connected)
{
    if (! connected)
        silenceWatch.reset();
    else if (silenceWatch == nullptr)
        silenceWatch = std::make_unique<SilenceWatch> (*this);
}

void ConnectionWatcher::updateHeldPorts()
{
    // The start-up search and CONNECT's say which ports they found held, too.
    if (HWDetector::mPortsInUse != detectorPortsSeen)
    {
        detectorPortsSeen = HWDetector::mPortsInUse;
        heldPorts = detectorPortsSeen;
    }

    const bool retry = ! heldPorts.isEmpty() && owner.getConnectedInput() == nullptr && searchThread == nullptr;
    if (! retry)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (heldPortRetryMs);
}

bool ConnectionWatcher::aHeldPortOpens()
{
    // Opened and closed at once, nothing sent: whether the other program let go.
    auto& service = MidiService::current();
    const auto inputs = service.getInputDeviceNames();
    const auto outputs = service.getOutputDeviceNames();
    for (auto& name : heldPorts)
    {
        if (const int i = inputs.indexOf (name); i >= 0)
            if (auto input = service.openInput (i, this))
            {
                input->stop();
                return true;
            }
        if (const int o = outputs.indexOf (name); o >= 0)
            if (service.openOutput (o) != nullptr)
                return true;
    }
    return false;
}

bool ConnectionWatcher::connectedPortsListed()
{
    auto& service = MidiService::current();
    auto* input = owner.getConnectedInput();
    auto* output = owner.getConnectedOutput();
    return input != nullptr && output != nullptr && service.getInputDeviceNames().contains (input->getName())
           && service.getOutputDeviceNames().contains (output->getName());
}

void ConnectionWatcher::listenToKnownPort()
{
    stopListening();
    if (knownInputName.isEmpty())
        return;

    auto& service = MidiService::current();
    const int index = service.getInputDeviceNames().indexOf (knownInputName);
    if (index < 0)
        return;

    listener = service.openInput (index, this);
    if (listener != nullptr)
        listener->start();
}

void ConnectionWatcher::stopListening()
{
    if (listener == nullptr)
        return;
    listener->stop();
    listener.reset();
}

void ConnectionWatcher::startSearch()
{
    searchWanted = false;
    stopTimer();
    // The port listened to is the instrument's: the search opens its own.
    stopListening();
    ++searchesStarted;
    searchThread = std::make_unique<SearchThread> (*this);
    searchThread->startThread();
}

void ConnectionWatcher::takeSearchResult()
{
    auto found = searchThread->takeFound (heldPorts);
    searchThread.reset();

    if (owner.getConnectedInput() != nullptr || found.empty())
        return;

    if (! owner.isFreeToAct() || ! owner.instrumentsAppeared (found))
        searchWanted = true;
}
