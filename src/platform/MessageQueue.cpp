// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageQueue.h"

#include <juce_events/juce_events.h>

// Answers from JUCE's own stop flag, without touching the queue.
bool MessageQueue::quitPosted()
{
    return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
}
