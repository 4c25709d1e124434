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

LPC23XXUpdater HWUpdater::mUpdater;
HWUpdater::MidiCallback HWUpdater::mCallBack;
std::unique_ptr<MidiInputPort> HWUpdater::mInput;
std::unique_ptr<MidiOutputPort> HWUpdater::mOutput;
HWUpdater::Front* HWUpdater::mFront = nullptr;
HWUpdater::Outcome::Stage HWUpdater::mStage = HWUpdater::Outcome::Stage::notStarted;

const char* const HWUpdater::givenUpMessage =
    "The firmware was not completely transferred, and the Zelphoran stays in its firmware loader, "
    "so the update can be run again.";

namespace
{
constexpr int reconnectAttempts = 5;
constexpr int settleMs = 100;

bool findInstrument (HWUpdater::Front& front)
{
    const bool found = front.findHardware (&HWUpdater::mCallBack, &HWUpdater::mInput, &HWUpdater::mOutput);

    // Both ports are needed from here on; half a pair is no instrument.
    if (found && HWUpdater::mInput != nullptr && HWUpdater::mOutput != nullptr)
        return true;

    return false;
}
} // namespace

void HWUpdater::closePorts()
{
    if (mInput != nullptr)
        mInput->stop();

    mOutput.reset();
    mInput.reset();
}

bool HWUpdater::prepareHardware()
{
    if (mFront == nullptr)
        return false;

    auto& front = *mFront;
    HWDetector::setLookedAfterFamily (WireFormat::family1, WireFormat::family2);
    HWDetector::setLookedAfterMember (WireFormat::member1, WireFormat::firmwareMember2);

    if (findInstrument (front))
    {
        mStage = Outcome::Stage::restarting;
        if (! mUpdater.Reboot (mOutput.get()))
        {
            // The restart message did not leave: the instrument went before it, as it was.
            mStage = Outcome::Stage::notStarted;
            closePorts();
            return false;
        }
        closePorts();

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

    HWDetector::setLookedAfterMember (WireFormat::member1, WireFormat::loaderMember2);
    if (findInstrument (front))
    {
        mStage = Outcome::Stage::inLoader;
        return true;
    }

    closePorts();
    return false;
}

HWUpdater::Outcome HWUpdater::runUpdate (juce::File* firmwareFile, Front& front)
{
    using Stage = Outcome::Stage;
    using Ending = Outcome::Ending;

    mStage = Stage::notStarted;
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
        explicit ScopedFront (Front& f) : previous (std::exchange (mFront, &f)) {}
        ~ScopedFront() { mFront = previous; }
        Front* previous;
    } scopedFront (front);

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

    if (! (started && mUpdater.HasCompleted()))
    {
        DesktopServices::current().showMessageBox (MessageIcon::warning, "Update error",
                                                   givenUpMessage);
        return outcome (Ending::uploadFailed);
    }

    mStage = Stage::complete;
    DesktopServices::current().showMessageBox (MessageIcon::info, "Firmware update: complete",
                                               "The firmware has been successfully updated!\n"
                                               " Please reboot your Zelphoran, then only press OK.");
    return outcome (Ending::completed);
}
