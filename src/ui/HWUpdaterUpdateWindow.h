// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "firmware/HWUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The modal progress window of the upload. Its thread shows the upload's progress
    until the upload has ended; its "Cancel" button gives the upload up.
*/
class HWUpdater::UpdateWindow final : public juce::ThreadWithProgressWindow
{
public:
    UpdateWindow();
    ~UpdateWindow() override;

    void run() override;

    /** How often the progress bar is brought up to date. */
    static constexpr int refreshIntervalMs = 40;

    /** The status: the design's line, then the percentage and, once it can be
        estimated (secondsLeft >= 0), the time left. */
    static juce::String statusText (double progress, int secondsLeft);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateWindow)
};

/**
    The modal progress window of the wait while the instrument restarts into its
    firmware loader: what goes on and how long it takes, the bar filling over the
    wait, the message loop running all through.
*/
class HWUpdater::RestartWindow final : public juce::ThreadWithProgressWindow
{
public:
    RestartWindow();
    ~RestartWindow() override;

    void run() override;

    static juce::String statusText (int millisecondsLeft);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RestartWindow)
};
