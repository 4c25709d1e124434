// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectionWatcher.h"

#include "platform/Clock.h"

namespace
{
// Ten looks a second: the lamp goes out within 0.3 s + 0.1 s of the last Active Sensing.
constexpr int lookIntervalMs = 100;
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
        }
        ended = true;
        watcher.triggerAsyncUpdate();
    }

    std::vector<QuickSearch::Found> takeFound()
    {
        const juce::ScopedLock sl (lock);
        return std::move (found);
    }

    std::atomic<bool> ended { false };

private:
    ConnectionWatcher& watcher;
    juce::CriticalSection lock;
    std::vector<QuickSearch::Found> found;   // guarded by lock
};

//==============================================================================
ConnectionWatcher::ConnectionWatcher (Owner& o) : owner (o)
{
    MidiService::current().addDeviceListListener (this);
    startTimer (lookIntervalMs);
}

ConnectionWatcher::~ConnectionWatcher()
{
    stopTimer();
    MidiService::current().removeDeviceListListener (this);
    searchThread.reset();
    stopListening();
    cancelPendingUpdate();
}

// The looks run as an asynchronous update, not in the timer's own callback: what the
// owner does with the news may show a box, and a timer callback that waits in a box
// holds every other timer of the program back.
void ConnectionWatcher::timerCallback() { triggerAsyncUpdate(); }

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

    if (owner.getConnectedInput() != nullptr)
    {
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
            owner.instrumentLost();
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
    // The port listened to is the instrument's: the search opens its own.
    stopListening();
    ++searchesStarted;
    searchThread = std::make_unique<SearchThread> (*this);
    searchThread->startThread();
}

void ConnectionWatcher::takeSearchResult()
{
    auto found = searchThread->takeFound();
    searchThread.reset();

    if (owner.getConnectedInput() != nullptr || found.empty())
        return;

    if (! owner.isFreeToAct() || ! owner.instrumentsAppeared (found))
        searchWanted = true;
}
