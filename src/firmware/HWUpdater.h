// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LPC23XXUpdater.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"
#include "protocol/UpdateTarget.h"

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
    class RestartWindow;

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

        /** The wait while the instrument restarts into its loader, the reboot message
            sent (LPC23XXUpdater's rebootWaitMs, less once the program is being ended).
            By default the calling thread sleeps; the editor keeps its windows alive
            and shows what goes on. */
        virtual void waitForRestart() { LPC23XXUpdater::waitForRestart(); }

        /** Shows the upload's progress; returns once the worker has ended or the
            user gave the upload up. */
        virtual void followUpload (LPC23XXUpdater& updater) = 0;
    };

    /** How far an update got and how it ended, for a program to tell the person
        what the instrument is doing now. */
    struct Outcome
    {
        enum class Stage
        {
            notStarted,   // nothing was sent: the instrument runs as it did
            restarting,   // told to restart into its firmware loader, not yet found there
            inLoader,     // found in its loader, the upload not begun
            uploading,    // the upload began: the instrument waits in its loader unless it completed
            complete      // the whole image was acknowledged
        };

        enum class Ending
        {
            completed,
            fileMissing,      // no firmware file
            fileRejected,     // the firmware file could not be read or is not one
            notFound,         // no instrument, or none in its loader after the restart
            uploadFailed,     // the instrument stopped acknowledging, or went away
            interrupted       // the person ended the program
        };

        Stage reached = Stage::notStarted;
        Ending ending = Ending::notFound;
        /** uploadFailed and interrupted during the upload: why and where it stopped. */
        LPC23XXUpdater::Failure failure;

        bool completed() const noexcept { return ending == Ending::completed; }
    };

    /** A given-up upload in words: what went wrong, and what the person does next
        (both without a full stop, for a front to put in its own sentence). */
    struct FailureText
    {
        juce::String cause, next;
    };
    static FailureText describe (const LPC23XXUpdater::Failure& failure);

    HWUpdater() = delete;

    /** Runs the update with the firmware file behind the editor's windows, on the
        message thread; returns once the user has closed the last message box, with
        no port left open. True only when the whole image was transferred.
        Its body shows windows, so it lives with them: ui/HWUpdaterUpdateWindow.cpp
        (zelphoran_ui). A program without windows calls runUpdate with a front of its own.
        For one Zelphoran among several, target keeps its searches off every other's
        port (null or not chosen: every port). */
    static bool Update (juce::File* firmwareFile, UpdateTarget* target = nullptr);

    /** The same update with another front; boxes go through DesktopServices. */
    static Outcome runUpdate (juce::File* firmwareFile, Front& front, UpdateTarget* target = nullptr);

    /** True while an update runs past the restart message: stopped now, the
        instrument would be left waiting in its firmware loader. */
    static bool isPastTheRestart() noexcept;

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
    static UpdateTarget* mTarget;   // the instrument it is for, among several; else null
    static Outcome::Stage mStage;   // how far the update in progress got
};
