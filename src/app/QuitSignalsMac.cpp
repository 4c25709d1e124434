// SPDX-License-Identifier: GPL-3.0-or-later
// macOS: JUCE's message loop there watches no descriptor of ours, so the handler only
// raises a flag and a timer on the message thread looks for it. Not built on the
// project's machines (no SDK there).
#include "QuitSignalsWake.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace
{
std::atomic<bool> woken { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set in a signal handler");

class WakeTimer final : private juce::Timer
{
public:
    explicit WakeTimer (std::function<void()> callback) : onWake (std::move (callback))
    {
        // Often enough that a quit is felt as at once; a look costs next to nothing.
        startTimer (50);
    }

    ~WakeTimer() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (woken.exchange (false))
            onWake();
    }

    std::function<void()> onWake;
};

std::unique_ptr<WakeTimer> timer;
} // namespace

bool QuitSignalsWake::start (std::function<void()> onWake)
{
    woken = false;
    timer = std::make_unique<WakeTimer> (std::move (onWake));
    return true;
}

void QuitSignalsWake::wake()
{
    woken = true;
}

void QuitSignalsWake::stop()
{
    timer.reset();
}
