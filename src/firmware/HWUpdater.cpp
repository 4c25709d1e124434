// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWUpdater.h"

#include "HWUpdaterMidiCallback.h"
#include "container/CryptedFile.h"
#include "container/FirmwareKey.h"
#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/WireFormat.h"

#include <utility>

// Carries a firmware update from the file check to the closing message box. runUpdate opens the
// image, has prepareHardware bring the instrument into its loader, then lets mUpdater send the
// stream from its worker thread while the front follows. The steps share the static ports, front,
// target and stage, so only one update can use them at a time. mStage records how far things got,
// and each Outcome copies it to tell in what state the instrument was left.
LPC23XXUpdater HWUpdater::mUpdater;
HWUpdater::MidiCallback HWUpdater::mCallBack;
std::unique_ptr<MidiInputPort> HWUpdater::mInput;
std::unique_ptr<MidiOutputPort> HWUpdater::mOutput;
HWUpdater::Front* HWUpdater::mFront = nullptr;
UpdateTarget* HWUpdater::mTarget = nullptr;
HWUpdater::Outcome::Stage HWUpdater::mStage = HWUpdater::Outcome::Stage::notStarted;

const char* const HWUpdater::givenUpMessage =
    "The firmware was not completely transferred, and the Zelphoran stays in its firmware loader, "
    "so the update can be run again.";

namespace
{
constexpr int reconnectAttempts = 5;
constexpr int settleMs = 100;

// A false result may still leave one port held in mInput or mOutput, so prepareHardware follows
// each failed search with closePorts.
bool findInstrument (HWUpdater::Front& front)
{
    const bool found = front.findHardware (&HWUpdater::mCallBack, &HWUpdater::mInput, &HWUpdater::mOutput);

    // Both ports are needed from here on; half a pair is no instrument.
    if (found && HWUpdater::mInput != nullptr && HWUpdater::mOutput != nullptr)
        return true;

    return false;
}
} // namespace

// Accepts ports that are already null, so it can run after a failed search or a second time. The
// input is stopped before it is destroyed.
void HWUpdater::closePorts()
{
    if (mInput != nullptr)
        mInput->stop();

    mOutput.reset();
    mInput.reset();
}

// mStage keeps its last value once an update has ended, for example uploading after a failure. The
// mFront test rules that out, since the front is only set while runUpdate is working.
bool HWUpdater::isPastTheRestart() noexcept
{
    using Stage = Outcome::Stage;
    return mFront != nullptr && (mStage == Stage::restarting || mStage == Stage::inLoader || mStage == Stage::uploading);
}

bool HWUpdater::prepareHardware()
{
    if (mFront == nullptr)
        return false;

    auto& front = *mFront;
    HWDetector::setLookedAfterFamily (WireFormat::family1, WireFormat::family2);
    // The first search is for an instrument running its normal firmware. The loader answers under
    // another member number, so the later searches change the member and keep the family.
    HWDetector::setLookedAfterMember (WireFormat::member1, WireFormat::firmwareMember2);

    if (findInstrument (front))
    {
        // Set before the message is sent, so isPastTheRestart is already true while it goes out; a
        // failed send puts the stage back.
        mStage = Outcome::Stage::restarting;
        if (! mUpdater.SendReboot (mOutput.get()))
        {
            // The restart message did not leave: the instrument went before it, as it was.
            mStage = Outcome::Stage::notStarted;
            closePorts();
            return false;
        }
        front.waitForRestart();
        closePorts();

        // The instrument may come back from its restart on a port of its own.
        if (mTarget != nullptr)
            mTarget->noteRestart();

        // Up to five searches, each after a 100 ms pause, so at least half a second passes before
        // giving up. If all fail, mStage stays at restarting, which tells the caller that the
        // instrument was sent to its loader but not seen there.
        for (int attempt = 0; attempt < reconnectAttempts && ! QuitRequest::isPending(); ++attempt)
        {
            front.pause (settleMs);
            HWDetector::setLookedAfterMember (WireFormat::member1, WireFormat::loaderMember2);

            if (findInstrument (front))
            {
                mStage = Outcome::Stage::inLoader;
                return true;
            }

            closePorts();
        }

        return false;
    }

    closePorts();

    // An instrument already in its loader: a given-up update left it there.
    if (QuitRequest::isPending())
        return false;

    // No restart message is needed on this path, so the stage goes straight from notStarted to
    // inLoader.
    HWDetector::setLookedAfterMember (WireFormat::member1, WireFormat::loaderMember2);
    if (findInstrument (front))
    {
        mStage = Outcome::Stage::inLoader;
        return true;
    }

    closePorts();
    return false;
}

HWUpdater::FailureText HWUpdater::describe (const LPC23XXUpdater::Failure& failure)
{
    using Cause = LPC23XXUpdater::Failure::Cause;
    // Packets count from 1, with the start and end messages on either side. Of 40 packets, 0 is
    // the start, 12 gives "packet 12 of 40" and 41 is the end.
    const auto message = failure.packet == 0 ? juce::String ("the start of the update")
                         : failure.packet > failure.packets
                             ? juce::String ("the end of the update")
                             : "packet " + juce::String (failure.packet) + " of " + juce::String (failure.packets);
    // Two hex digits at least: 5 becomes "05" and 31 becomes "1F".
    const auto status = juce::String::toHexString ((int) failure.status).paddedLeft ('0', 2).toUpperCase();

    switch (failure.cause)
    {
        case Cause::rejected:
            return { "the Zelphoran refused " + message + " " + juce::String (failure.times) + " times in a row (status "
                         + status + ")",
                     "connect it straight to the computer (no hub) with another USB cable if you have one" };
        case Cause::unknownStatus:
            return { "the Zelphoran answered " + message + " with status " + status
                         + ", which this program does not know, and then nothing more",
                     "its firmware loader may be newer than this program: look for a newer Zelphoran Connection" };
        case Cause::noAnswer:
            // The time-out is rounded to whole seconds, so 9600 ms is told as 10.
            return { "the Zelphoran gave no answer after " + message + " for "
                         + juce::String (juce::roundToInt (LPC23XXUpdater::getAckTimeoutMs() / 1000.0)) + " seconds",
                     "check that it is switched on and that its USB cable is in" };
        case Cause::portGone:
            return { "the Zelphoran's MIDI port went away at " + message,
                     "plug it in again and switch it on" };
        case Cause::imageShort:
            return { "the firmware file could not be read whole (it ended at " + message + ")",
                     "get the firmware file again from the maker" };
        case Cause::abandoned:
            return { "the update was stopped at " + message, "when you are ready" };
        case Cause::none:
            break;
    }
    return { "the upload stopped at " + message, "check the connection" };
}

HWUpdater::Outcome HWUpdater::runUpdate (juce::File* firmwareFile, Front& front, UpdateTarget* target)
{
    using Stage = Outcome::Stage;
    using Ending = Outcome::Ending;

    mStage = Stage::notStarted;
    // Reads mStage when called, so the stage must be set before the outcome is made. A pending
    // quit request turns every ending but completed into interrupted, even a missing file.
    auto outcome = [] (Ending ending)
    {
        Outcome o;
        o.reached = mStage;
        o.ending = QuitRequest::isPending() && ending != Ending::completed ? Ending::interrupted : ending;
        return o;
    };

    if (firmwareFile == nullptr)
        return outcome (Ending::fileMissing);

    // The steps below reach the front through prepareHardware, which takes no arguments.
    struct ScopedFront
    {
        // Each exchange installs the new value and keeps the old one, which the destructor puts
        // back on every return below. A target that is not chosen is still told of the restart
        // through mTarget, but is not handed to the detector.
        ScopedFront (Front& f, UpdateTarget* t)
            : previous (std::exchange (mFront, &f)), previousTarget (std::exchange (mTarget, t)),
              previousSearched (std::exchange (HWDetector::mUpdateTarget, t != nullptr && t->isChosen() ? t : nullptr))
        {
        }
        ~ScopedFront()
        {
            mFront = previous;
            mTarget = previousTarget;
            HWDetector::mUpdateTarget = previousSearched;
        }
        Front* previous;
        UpdateTarget* previousTarget;
        const UpdateTarget* previousSearched;
    } scopedFront (front, target);

    // Said plainly here, before the container would make an empty file in its place
    // and later call that file damaged.
    if (! firmwareFile->exists())
    {
        DesktopServices::current().showMessageBox (MessageIcon::warning, "Firmware file missing",
                                                   "The firmware file \"" + firmwareFile->getFileName()
                                                       + "\" was not found in the folder \""
                                                       + firmwareFile->getParentDirectory().getFullPathName()
                                                       + "\". Place it beside the program and try again.");
        return outcome (Ending::fileMissing);
    }

    // Opened before the instrument is touched, so a rejected file leaves it running as it was. The
    // container stays in scope until after abandon has ended the worker that reads its stream.
    CryptedFile container (firmwareFile->getFullPathName(), FirmwareKey::getKey());
    auto* stream = container.getCryptedInputStream();
    if (stream == nullptr)
        return outcome (Ending::fileRejected);

    if (! prepareHardware())
    {
        DesktopServices::current().showMessageBox (MessageIcon::warning, "Update error",
                                                   "Unable to prepare the zelphoran for update.\n"
                                                   "Please check your connections.");
        return outcome (Ending::notFound);
    }

    // Closing the program while the instrument was being prepared: it waits in its
    // loader, as after a cancelled upload.
    const bool started = ! QuitRequest::isPending() && mUpdater.StartUpdate (mOutput.get(), stream);
    if (started)
    {
        mStage = Stage::uploading;
        front.followUpload (mUpdater);
    }

    // Cancelled, or the front stopped following for another reason: the worker must be gone
    // before the port it sends through and the stream it reads.
    mUpdater.abandon();
    closePorts();

    // started is tested as well because mUpdater outlives each update: a refused StartUpdate
    // leaves the completed flag of an earlier upload in place.
    if (! (started && mUpdater.HasCompleted()))
    {
        // GetFailure returns an empty record while the worker runs, so it is read only after
        // abandon.
        auto failure = mUpdater.GetFailure();
        juce::String why;
        // A cancelled upload gets no reason, since the user stopped it.
        if (started && failure.cause != LPC23XXUpdater::Failure::Cause::abandoned)
        {
            const auto text = describe (failure);
            // Makes a sentence of the two parts: "The Zelphoran's MIDI port went away at packet 12
            // of 40: plug it in again and switch it on, then start the update again."
            why = "\n\n" + text.cause.substring (0, 1).toUpperCase() + text.cause.substring (1) + ": " + text.next
                  + ", then start the update again.";
        }
        DesktopServices::current().showMessageBox (MessageIcon::warning, "Update error", givenUpMessage + why);
        // Made after the box has closed, so a quit request that came while it was open counts too.
        auto o = outcome (Ending::uploadFailed);
        o.failure = failure;
        return o;
    }

    // Set before the box opens, so isPastTheRestart is already false while the user reads it.
    mStage = Stage::complete;
    DesktopServices::current().showMessageBox (MessageIcon::info, "Firmware update: complete",
                                               "The firmware has been successfully updated!\n"
                                               " Please reboot your Zelphoran, then only press OK.");
    return outcome (Ending::completed);
}
