// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiTraffic.h"

#include <atomic>
#include <utility>

namespace MidiTraffic
{
namespace
{
std::atomic<Watcher*> installed { nullptr };

// Held while the watcher is called, so that setWatcher returns only once a call in
// progress has ended.
juce::CriticalSection& lock()
{
    static juce::CriticalSection l;
    return l;
}
} // namespace

void setWatcher (Watcher* watcher)
{
    const juce::ScopedLock sl (lock());
    installed.store (watcher);
}

void tell (Direction direction, const juce::String& port, const juce::MidiMessage& message, bool sent)
{
    // Nobody watching: one atomic read, no lock.
    if (installed.load (std::memory_order_relaxed) == nullptr)
        return;

    const juce::ScopedLock sl (lock());
    if (auto* watcher = installed.load())
        watcher->midiTraffic ({ juce::Time::currentTimeMillis(), direction, port, message, sent });
}

Queue::Queue (size_t max) : maxEvents (juce::jmax<size_t> (1, max)) {}

Queue::~Queue()
{
    watch (false);
}

void Queue::watch (bool on)
{
    if (on == watching)
        return;
    watching = on;
    setWatcher (on ? this : nullptr);
}

void Queue::setWake (std::function<void()> w)
{
    const juce::ScopedLock sl (lock);
    wake = std::move (w);
}

std::vector<Event> Queue::take (size_t& dropped)
{
    const juce::ScopedLock sl (lock);
    std::vector<Event> taken (std::make_move_iterator (events.begin()), std::make_move_iterator (events.end()));
    events.clear();
    sensingOnly = true;
    dropped = std::exchange (droppedSinceTaken, 0);
    return taken;
}

bool Queue::onlyActiveSensingQueued() const
{
    const juce::ScopedLock sl (lock);
    return sensingOnly && ! events.empty();
}

void Queue::midiTraffic (const Event& event)
{
    const juce::ScopedLock sl (lock);
    const bool first = events.empty();
    if (events.size() == maxEvents)
    {
        events.pop_front();
        ++droppedSinceTaken;
    }
    events.push_back (event);
    const bool sensing = event.message.isActiveSense();
    const bool firstOther = ! sensing && sensingOnly;
    sensingOnly = sensingOnly && sensing;
    if ((first || firstOther) && wake)
        wake();
}
} // namespace MidiTraffic
