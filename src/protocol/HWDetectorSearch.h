// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HWDetectorMidiCallback.h"
#include "platform/ProgressObserver.h"

#include <vector>

/**
    One search, without any window. Its constructor opens and starts every MIDI
    input it can; run() sends the Identity Request to one output after the other,
    on the calling thread, until the instrument answers, the outputs are used up or
    the observer asks it to stop; its destructor stops and closes the inputs.

    The result goes into HWDetector's static members (mFound, mFoundIn, mFoundOut,
    the version); the device lists it worked from stay readable here.
*/
class HWDetector::Search final
{
public:
    Search();
    ~Search();

    void run (ProgressObserver& observer);

    /** The device lists as they stood when the search was made: the search's indexes
        point into these. */
    const juce::StringArray& getInputNames() const noexcept  { return mInputNames; }
    const juce::StringArray& getOutputNames() const noexcept { return mOutputNames; }

    /** The ports that another program held, so that they could not be opened. */
    const juce::StringArray& getPortsInUse() const noexcept { return mPortsInUse; }

private:
    struct OpenInput
    {
        int deviceIndex;
        std::unique_ptr<MidiInputPort> port;
    };

    /** Tries one output port; true when the instrument answered on it. */
    bool tryOutput (ProgressObserver& observer, int outputIndex, double step, double& progressSoFar);
    int deviceIndexOf (MidiInputPort* port) const;

    juce::StringArray mOutputNames;
    juce::StringArray mInputNames;
    juce::StringArray mPortsInUse;
    std::vector<OpenInput> mOpenInputs;
    HWDetector::MidiCallback mCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Search)
};
