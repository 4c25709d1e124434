// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWUpdaterUpdateWindow.h"

#include "ModalLoop.h"
#include "protocol/HWDetector.h"

HWUpdater::UpdateWindow::UpdateWindow()
    : juce::ThreadWithProgressWindow ("Firmware update:", true, true, 10000, "Cancel")
{
    setStatusMessage ("Downloading the firmware, do not unplug or power off the Zelphoran...");
}

HWUpdater::UpdateWindow::~UpdateWindow()
{
    stopThread (10000);
}

void HWUpdater::UpdateWindow::run()
{
    // The progress only feeds a bar repainted a few times a second: sleeping between
    // looks leaves the cores to the upload.
    while (! threadShouldExit() && mUpdater.IsUpdating())
    {
        setProgress (mUpdater.GetProgression());
        wait (refreshIntervalMs);
    }
}

namespace
{
/** The editor's update: searches behind the detection window, pauses that keep the
    windows alive, and the upload behind the update window. */
class WindowFront final : public HWUpdater::Front
{
public:
    bool findHardware (MidiInputPortCallback* callback,
                       std::unique_ptr<MidiInputPort>* input,
                       std::unique_ptr<MidiOutputPort>* output) override
    {
        return HWDetector::findHardware (callback, input, output);
    }

    void pause (int milliseconds) override
    {
        ModalLoop::runFor (milliseconds);
    }

    void followUpload (LPC23XXUpdater&) override
    {
        HWUpdater::UpdateWindow window;
        // Priority 5 of the old integer scale is JUCE 7's normal priority.
        ModalLoop::runThread (window, juce::Thread::Priority::normal);
    }
};
} // namespace

bool HWUpdater::Update (juce::File* firmwareFile)
{
    return Update (firmwareFile, nullptr);
}

bool HWUpdater::Update (juce::File* firmwareFile, UpdateTarget* target)
{
    WindowFront front;
    return runUpdate (firmwareFile, front, target).completed();
}
