#pragma once

#include "LPC23XXUpdater.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    A whole firmware update: the firmware file, the instrument brought into its
    firmware loader, the upload behind a modal progress window, the ports closed and
    the outcome told to the user. Only static members: never instantiated.
*/
class HWUpdater final
{
public:
    class MidiCallback;
    class UpdateWindow;

    HWUpdater() = delete;

    /** Runs the update with the firmware file, on the message thread; returns once
        the user has closed the last message box, with no port left open. True only
        when the whole image was transferred. */
    static bool Update (juce::File* firmwareFile);

    /** Brings the instrument into its firmware loader and leaves its ports open in
        mInput and mOutput; false, with both closed, if it cannot be found there. */
    static bool prepareHardware();

    /** The text of the box shown when an upload was given up. */
    static const char* const givenUpMessage;

    static LPC23XXUpdater mUpdater;
    static MidiCallback mCallBack;
    static std::unique_ptr<MidiInputPort> mInput;
    static std::unique_ptr<MidiOutputPort> mOutput;

private:
    static void closePorts();
};
