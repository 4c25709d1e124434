#pragma once

#include "HWDetectorMidiCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The progress window of one search. Its constructor opens and starts every MIDI
    input it can; run() sends the Identity Request to one output after the other on
    the window's worker thread; its destructor stops and closes the inputs.
*/
class HWDetector::DetectionWindow final : public juce::ThreadWithProgressWindow
{
public:
    DetectionWindow();
    ~DetectionWindow() override;

    void run() override;

    /** The device lists as they stood when the window was made: the search's indexes
        point into these. */
    const juce::StringArray& getInputNames() const noexcept  { return mInputNames; }
    const juce::StringArray& getOutputNames() const noexcept { return mOutputNames; }

private:
    struct OpenInput
    {
        int deviceIndex;
        std::unique_ptr<MidiInputPort> port;
    };

    /** Tries one output port; true when the instrument answered on it. */
    bool tryOutput (int outputIndex, double step, double& progressSoFar);
    int deviceIndexOf (MidiInputPort* port) const;

    juce::StringArray mOutputNames;
    juce::StringArray mInputNames;
    std::vector<OpenInput> mOpenInputs;
    HWDetector::MidiCallback mCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectionWindow)
};
