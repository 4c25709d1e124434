// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWDetector.h"

#include "HWDetectorSearch.h"
#include "WireFormat.h"
#include "midi/MidiService.h"
#include "platform/QuitRequest.h"

unsigned char HWDetector::mFamily1 = 0;
unsigned char HWDetector::mFamily2 = 0;
unsigned char HWDetector::mMember1 = 0;
unsigned char HWDetector::mMember2 = 0;
unsigned char HWDetector::mID = 1;
unsigned char HWDetector::mSoftRev1 = 0;
unsigned char HWDetector::mSoftRev2 = 0;
unsigned char HWDetector::mSoftRev3 = 0;
unsigned char HWDetector::mSoftRev4 = 0;
int HWDetector::mFoundIn = 0;
int HWDetector::mFoundOut = 0;
bool HWDetector::mFound = false;
std::atomic<bool> HWDetector::diagnosticLines { true };
std::atomic<bool> HWDetector::mLoaderAnswered { false };
juce::StringArray HWDetector::mPortsInUse;
const UpdateTarget* HWDetector::mUpdateTarget = nullptr;
juce::String HWDetector::mLoaderPort;
juce::CriticalSection HWDetector::mutex;

void HWDetector::setLookedAfterFamily (unsigned char family1, unsigned char family2)
{
    mFamily1 = family1;
    mFamily2 = family2;
}

void HWDetector::setLookedAfterMember (unsigned char member1, unsigned char member2)
{
    mMember1 = member1;
    mMember2 = member2;
}

void HWDetector::getSoftwareRev (unsigned char& rev1, unsigned char& rev2,
                                 unsigned char& rev3, unsigned char& rev4)
{
    rev1 = mSoftRev1;
    rev2 = mSoftRev2;
    rev3 = mSoftRev3;
    rev4 = mSoftRev4;
}

FirmwareVersion HWDetector::firmwareVersion()
{
    return { mSoftRev1, mSoftRev2, mSoftRev3, mSoftRev4 };
}

void HWDetector::keepFirmwareVersion (const FirmwareVersion& version)
{
    mSoftRev1 = version[0];
    mSoftRev2 = version[1];
    mSoftRev3 = version[2];
    mSoftRev4 = version[3];
}

void HWDetector::sendIdRequest (MidiOutputPort* output)
{
    if (output == nullptr)
        return;

    // Universal Non-Real-Time, to every device (7F), General Information, Identity Request.
    using namespace WireFormat;
    const unsigned char request[] = { sysexStart, universalNonRealTime, allDevices, generalInformation, identityRequest, sysexEnd };
    output->sendMessageNow (juce::MidiMessage (request, (int) sizeof (request), 0.0));
}

void HWDetector::noteFoundNames (const Search& search, juce::String& inputName, juce::String& outputName)
{
    if (mFound && mFoundIn >= 0)
    {
        inputName = search.getInputNames()[mFoundIn];
        outputName = search.getOutputNames()[mFoundOut];
    }
}

bool HWDetector::openFoundPorts (const juce::String& foundInputName, const juce::String& foundOutputName,
                                 MidiInputPortCallback* callback,
                                 std::unique_ptr<MidiInputPort>* input,
                                 std::unique_ptr<MidiOutputPort>* output)
{
    // A program on its way out takes nothing from a search that the quit request cut short.
    if (QuitRequest::isPending())
        mFound = false;

    std::unique_ptr<MidiInputPort> foundInput;
    std::unique_ptr<MidiOutputPort> foundOutput;

    // A reply that came through no input of ours (mFoundIn -1) leaves nothing to listen to.
    if (mFound && mFoundIn >= 0 && callback != nullptr)
    {
        auto& service = MidiService::current();
        foundInput = service.openInput (mFoundIn, callback);
        foundOutput = service.openOutput (mFoundOut);

        // Callers use both ports as soon as they get true: half a connection is none.
        // Devices are reopened by index, and a device plugged in or out since the search
        // moves the indexes: a port under another name is not the instrument.
        if (foundInput == nullptr || foundOutput == nullptr
            || foundInput->getName() != foundInputName || foundOutput->getName() != foundOutputName)
        {
            foundInput.reset();
            foundOutput.reset();
        }
        else
        {
            // Started only once both are there, so the caller's callback never hears
            // from a connection that is then taken back.
            foundInput->start();
        }
    }

    const bool connected = foundInput != nullptr;

    if (input != nullptr)
    {
        if (*input != nullptr)
            (*input)->stop();
        *input = std::move (foundInput);
    }

    if (output != nullptr)
        *output = std::move (foundOutput);

    return connected;
}
