// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    What a long-running step of the engine (a search, an upload) tells whoever runs
    it, and asks of them: how far it has come, what it is doing, and whether it
    should stop. Called on the step's own thread; a window or a terminal line shows
    it, and a Cancel button or an interrupt answers shouldStop().
*/
class ProgressObserver
{
public:
    virtual ~ProgressObserver() = default;

    /** 0.0 to 1.0. */
    virtual void setProgress (double) {}
    virtual void setStatus (const juce::String&) {}
    /** True once the step should end at its next safe point. */
    virtual bool shouldStop() { return false; }
};
