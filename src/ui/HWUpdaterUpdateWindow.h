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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateWindow)
};
