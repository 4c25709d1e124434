// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalLoop.h"

#include "platform/MessageQueue.h"

#include <memory>

namespace
{
/** A message every so often, so that a wait with nothing else to handle looks again. */
class Tick final : public juce::Timer
{
public:
    explicit Tick (int ms) { startTimer (juce::jmax (1, ms)); }
    ~Tick() override { stopTimer(); }
    void timerCallback() override {}
};
} // namespace

void ModalLoop::runWhile (const std::function<bool()>& keepGoing, int checkMs)
{
    const auto tick = checkMs > 0 ? std::make_unique<Tick> (checkMs) : nullptr;
    while (keepGoing() && ! MessageQueue::quitPosted())
        MessageQueue::handleNext();
}

int ModalLoop::runModal (juce::Component& component)
{
    const juce::Component::SafePointer<juce::Component> focusBefore (juce::Component::getCurrentlyFocusedComponent());

    // The result comes through the modal manager's callback, on a message of its own
    // once the component has left its modal state; shared, since a wait ended by the
    // quit message leaves before it comes.
    struct Outcome
    {
        bool ended = false;
        int result = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    component.enterModalState (true, juce::ModalCallbackFunction::create ([outcome] (int result)
                                                                          {
                                                                              outcome->ended = true;
                                                                              outcome->result = result;
                                                                          }),
                               false);
    runWhile ([&outcome] { return ! outcome->ended; }, 0);

    if (! outcome->ended)
    {
        component.exitModalState (0);
        return 0;
    }

    if (focusBefore != nullptr && focusBefore->isShowing() && ! focusBefore->isCurrentlyBlockedByAnotherModalComponent())
        focusBefore->grabKeyboardFocus();
    return outcome->result;
}

void ModalLoop::runFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    // A timer may come a little early: looking every 20 ms at most ends the wait
    // within that of its time.
    const Tick tick (juce::jmin (milliseconds, 20));
    while (juce::Time::getMillisecondCounterHiRes() < end && ! MessageQueue::quitPosted())
        MessageQueue::handleNext();
}

void ModalLoop::runThread (juce::ThreadWithProgressWindow& window, juce::Thread::Priority priority)
{
    window.launchThread (priority);
    // As long as JUCE's own loop would run: the thread works and the window was not
    // cancelled. The window's timer stops the thread and hides the window after.
    runWhile ([&window]
              {
                  auto* alert = window.getAlertWindow();
                  return window.isThreadRunning() && alert != nullptr && alert->isCurrentlyModal (false);
              });
}
