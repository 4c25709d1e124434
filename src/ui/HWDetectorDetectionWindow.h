// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/HWDetectorSearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The progress window of one search: it makes the search (which opens the inputs)
    on the message thread, runs it on the window's worker thread with the window's
    bar as its progress and the window's end as its stop, and closes the inputs when
    it goes.
*/
class HWDetector::DetectionWindow final : public juce::ThreadWithProgressWindow,
                                          private ProgressObserver
{
public:
    DetectionWindow();
    ~DetectionWindow() override;

    void run() override;

    const HWDetector::Search& getSearch() const noexcept { return mSearch; }

private:
    void setProgress (double newProgress) override { juce::ThreadWithProgressWindow::setProgress (newProgress); }
    bool shouldStop() override { return threadShouldExit(); }

    HWDetector::Search mSearch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectionWindow)
};
