// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <deque>
#include <functional>
#include <vector>

/**
    Every message through the ports of MidiService, for whoever watches the traffic
    (the editor's MIDI monitor). The ports that MidiService::openInput and openOutput
    hand out tell it each message they deliver and each one sent through them; with
    nobody watching that costs one atomic read a message.

    One watcher at a time.
*/
namespace MidiTraffic
{
    enum class Direction
    {
        in,   // from a device to this computer
        out   // from this computer to a device
    };

    struct Event
    {
        juce::int64 time = 0;   // milliseconds since 1970 (juce::Time)
        Direction direction = Direction::in;
        juce::String port;
        juce::MidiMessage message;
        /** Going out: false when the MIDI layer refused it (the device had gone). */
        bool sent = true;
    };

    class Watcher
    {
    public:
        virtual ~Watcher() = default;

        /** Called on the MIDI input thread for what comes in, and on the sender's
            thread for what goes out, before the message is delivered or after it was
            sent: keep it short, queue and return. Never called for two messages at
            once. */
        virtual void midiTraffic (const Event& event) = 0;
    };

    /** Installs the watcher (not owned), or none with nullptr. Once this has returned,
        the watcher that was installed before is not being called. */
    void setWatcher (Watcher* watcher);

    /** Tells the watcher, if there is one. */
    void tell (Direction direction, const juce::String& port, const juce::MidiMessage& message, bool sent = true);

    /**
        A watcher that only queues, for a reader on another thread: the MIDI threads
        copy each message in and go on. It holds at most maxEvents: beyond that the
        oldest go, and are counted.
    */
    class Queue final : public Watcher
    {
    public:
        explicit Queue (size_t maxEvents);
        /** Stops watching. */
        ~Queue() override;

        /** Starts or stops watching the traffic (this queue becomes the watcher, or
            none). What is queued stays. */
        void watch (bool on);

        /** wake is called on the thread that queues the first event after a take, and
            the first that is not Active Sensing after a take that only such came since
            (with the queue's lock held: wake the reader and return). Nullptr for none;
            once set, the one before is not being called. */
        void setWake (std::function<void()> wake);

        /** True when something is queued and all of it is Active Sensing: a reader may
            take it later than the rest (it only counts a run). */
        bool onlyActiveSensingQueued() const;

        /** What was queued since the last take, oldest first; dropped tells how many
            went before they were taken. */
        std::vector<Event> take (size_t& dropped);

        size_t getMaxEvents() const noexcept { return maxEvents; }

        void midiTraffic (const Event& event) override;

    private:
        const size_t maxEvents;
        bool watching = false;

        juce::CriticalSection lock;
        std::function<void()> wake;   // guarded by lock
        bool sensingOnly = true;      // guarded by lock: only Active Sensing since the take
        std::deque<Event> events;   // guarded by lock
        size_t droppedSinceTaken = 0;   // guarded by lock

        JUCE_DECLARE_NON_COPYABLE (Queue)
    };
}
