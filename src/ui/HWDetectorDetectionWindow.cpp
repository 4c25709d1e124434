// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWDetectorDetectionWindow.h"

#include "ModalLoop.h"
#include "platform/QuitRequest.h"

HWDetector::DetectionWindow::DetectionWindow()
    : juce::ThreadWithProgressWindow ("Checking connection with Zelphoran synthesizer",
                                      true, false, 10000, juce::String())
{
    setStatusMessage ("Please wait...");
}

HWDetector::DetectionWindow::~DetectionWindow()
{
    // The worker reads the search: it goes first.
    stopThread (10000);
}

void HWDetector::DetectionWindow::run()
{
    mSearch.run (*this);
}

bool HWDetector::findHardware (MidiInputPortCallback* callback,
                               std::unique_ptr<MidiInputPort>* input,
                               std::unique_ptr<MidiOutputPort>* output)
{
    // The names that the search saw at the instrument's device indexes.
    juce::String foundInputName, foundOutputName;
    const juce::ScopedLock sl (mutex);

    mFound = false;
    mLoaderAnswered = false;
    mLoaderPort.clear();
    mPortsInUse.clear();

    // A program on its way out starts no search.
    if (! QuitRequest::isPending())
    {
        DetectionWindow window;
        // JUCE 7 takes a Priority, not 0..10: normal is the nearest to the middle value 5.
        ModalLoop::runThread (window, juce::Thread::Priority::normal);
        noteFoundNames (window.getSearch(), foundInputName, foundOutputName);
        mPortsInUse = window.getSearch().getPortsInUse();
    } // the window's inputs are stopped and closed here, before the instrument's are reopened

    return openFoundPorts (foundInputName, foundOutputName, callback, input, output);
}
