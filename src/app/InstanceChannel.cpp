// SPDX-License-Identifier: GPL-3.0-or-later
// What both system families share; the channel itself in InstanceChannel<family>.cpp.
#include "InstanceChannel.h"

#include "InstanceLock.h"

// Carries a second launch's command line to the running instance over a named pipe.
// passToRunningInstance puts a prefix before the text and sends it through a short-lived Sender;
// the Listener at the other end strips the prefix and calls the handler on the message thread.
// After a lost connection the Listener opens the pipe again, unless it is being destroyed.
bool InstanceChannel::enabled = false;

juce::String InstanceChannel::pipePath()
{
    return InstanceLock::channelName();
}
