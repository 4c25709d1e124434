// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

/** The application's face towards the interface: it receives every action message. */
class actionListenerProxy : public juce::ActionListener
{
public:
    ~actionListenerProxy() override = default;
};
