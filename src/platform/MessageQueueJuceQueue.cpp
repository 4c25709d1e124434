// SPDX-License-Identifier: GPL-3.0-or-later
// Linux and Windows: JUCE's own look at the system's queue, which its runDispatchLoop
// uses to sleep until the next message. JUCE 7 declares it in its messaging sources,
// not in a header.
#include "MessageQueue.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void MessageQueue::handlePending()
{
    juce::dispatchNextMessageOnSystemQueue (true);
}

void MessageQueue::handleNext()
{
    juce::dispatchNextMessageOnSystemQueue (false);
}
