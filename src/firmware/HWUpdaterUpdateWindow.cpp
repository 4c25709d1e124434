#include "HWUpdaterUpdateWindow.h"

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
