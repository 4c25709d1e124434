// SPDX-License-Identifier: GPL-3.0-or-later
// macOS: JUCE's loop runs the Cocoa run loop for the time given, asleep until an event
// of its own.
#include "MessageQueue.h"

#include <juce_events/juce_events.h>

void MessageQueue::handlePending()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

void MessageQueue::handleNext()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
