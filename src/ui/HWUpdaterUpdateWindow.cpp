// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWUpdaterUpdateWindow.h"

#include "ModalLoop.h"
#include "firmware/UploadTimeLeft.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"


namespace
{
const char* const downloadingText = "Downloading the firmware, do not unplug or power off the Zelphoran...";
} // namespace

HWUpdater::UpdateWindow::UpdateWindow()
    : juce::ThreadWithProgressWindow ("Firmware update:", true, true, 10000, "Cancel")
{
    // A second line from the start, so that the window keeps its size once the time left shows.
    setStatusMessage (statusText (0.0, -1));
}

juce::String HWUpdater::UpdateWindow::statusText (double progress, int secondsLeft)
{
    // Rounded as the bar rounds the figure it shows.
    const auto percent = juce::String (juce::jlimit (0, 100, juce::roundToInt (progress * 100.0))) + " %";
    return juce::String (downloadingText) + "\n" + percent
           + (secondsLeft >= 0 ? ", " + UploadTimeLeft::words (secondsLeft) : juce::String());
}

HWUpdater::UpdateWindow::~UpdateWindow()
{
    stopThread (10000);
}

void HWUpdater::UpdateWindow::run()
{
    // The progress only feeds a bar repainted a few times a second: sleeping between
    // looks leaves the cores to the upload.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::String shown;
    while (! threadShouldExit() && mUpdater.IsUpdating())
    {
        const auto done = mUpdater.GetProgression();
        setProgress (done);
        // How long is left, once the pace can tell: "stuck at 60 %" has an answer.
        const auto text = statusText (done, UploadTimeLeft::estimate (done, juce::Time::getMillisecondCounterHiRes() - start));
        if (text != shown)
            setStatusMessage (shown = text);
        wait (refreshIntervalMs);
    }
}

HWUpdater::RestartWindow::RestartWindow()
    : juce::ThreadWithProgressWindow ("Restarting the Zelphoran", true, false, 10000, juce::String())
{
    setStatusMessage (statusText (LPC23XXUpdater::getRebootWaitMs()));
}

HWUpdater::RestartWindow::~RestartWindow()
{
    stopThread (10000);
}

juce::String HWUpdater::RestartWindow::statusText (int millisecondsLeft)
{
    return "Restarting the Zelphoran into its firmware loader...\nabout "
           + juce::String ((millisecondsLeft + 999) / 1000) + " s";
}

void HWUpdater::RestartWindow::run()
{
    // The same wait as the restart's own, in steps that keep the bar moving; a quit
    // request closes the window and ends it early, as the wait itself does.
    const auto total = LPC23XXUpdater::getRebootWaitMs();
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const auto waited = (int) (juce::Time::getMillisecondCounter() - start);
        if (waited >= total || threadShouldExit() || QuitRequest::isPending())
            return;
        setProgress ((double) waited / total);
        setStatusMessage (statusText (total - waited));
        wait (juce::jmin (100, total - waited));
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

    void waitForRestart() override
    {
        // A window that says what goes on, and a message loop that runs all through.
        HWUpdater::RestartWindow window;
        ModalLoop::runThread (window, juce::Thread::Priority::normal);
    }

    void followUpload (LPC23XXUpdater&) override
    {
        HWUpdater::UpdateWindow window;
        // Priority 5 of the old integer scale is JUCE 7's normal priority.
        ModalLoop::runThread (window, juce::Thread::Priority::normal);
    }
};
} // namespace

bool HWUpdater::Update (juce::File* firmwareFile, UpdateTarget* target)
{
    WindowFront front;
    return runUpdate (firmwareFile, front, target).completed();
}
