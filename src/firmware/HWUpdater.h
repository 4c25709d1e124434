#pragma once

#include "LPC23XXUpdater.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    A whole firmware update: the firmware file, the instrument brought into its
    firmware loader, the upload, the ports closed and the outcome told to the user.
    Only static members: never instantiated.

    The steps are the same for every program; how a search and the upload are shown
    is the front's: the editor's progress windows, or a terminal's progress line.
*/
class HWUpdater final
{
public:
    class MidiCallback;
    class UpdateWindow;

    /** What a program supplies to run an update: its way of searching and of
        following the upload. Called on the thread that runs the update. */
    class Front
    {
    public:
        virtual ~Front() = default;

        /** One search for the instrument, as HWDetector::findHardware does it. */
        virtual bool findHardware (MidiInputPortCallback* callback,
                                   std::unique_ptr<MidiInputPort>* input,
                                   std::unique_ptr<MidiOutputPort>* output) = 0;

        /** A short wait between two searches after the reboot. */
        virtual void pause (int milliseconds) = 0;

        /** Shows the upload's progress; returns once the worker has ended or the
            user gave the upload up. */
        virtual void followUpload (LPC23XXUpdater& updater) = 0;
    };

    HWUpdater() = delete;

    /** Runs the update with the firmware file behind the editor's windows, on the
        message thread; returns once the user has closed the last message box, with
        no port left open. True only when the whole image was transferred. */
    static bool Update (juce::File* firmwareFile);

    /** The same update with another front; boxes go through DesktopServices. */
    static bool runUpdate (juce::File* firmwareFile, Front& front);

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

    static Front* mFront;   // the front of the update in progress
};
