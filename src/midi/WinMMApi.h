// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The calls of Windows' MIDI service (WinMM) that the program's ports make, behind one
    small interface: the system's on Windows, a scripted one in the tests, so that what
    the ports do with every answer and report of the service can be tried on any system.

    The values and the header are WinMM's own (mmsystem.h), spelt here so that nothing
    but the system's form needs a Windows header; that form checks that they match.
*/
namespace WinMM
{
/** An MMRESULT. */
using Result = juce::uint32;
constexpr Result noError = 0, error = 1, badDeviceId = 2, notEnabled = 3, allocated = 4, invalidHandle = 5,
                 noDriver = 6, noMem = 7, notSupported = 8, invalidParam = 11;
constexpr Result unprepared = 64, stillPlaying = 65, notReady = 67, noDevice = 68;

/** The reports of an input and of an output port (MIM_ and MOM_ messages). */
constexpr juce::uint32 inOpen = 0x3c1, inClose = 0x3c2, inData = 0x3c3, inLongData = 0x3c4, inError = 0x3c5,
                       inLongError = 0x3c6, inMoreData = 0x3cc;
constexpr juce::uint32 outOpen = 0x3c7, outClose = 0x3c8, outDone = 0x3c9;

/** The flags of a header (MHDR_). */
constexpr juce::uint32 headerDone = 1, headerPrepared = 2, headerInQueue = 4;

/** A buffer handed to the service: MIDIHDR, field for field, packed as mmsystem.h packs it. */
#pragma pack(push, 1)
struct Header
{
    char* data = nullptr;
    juce::uint32 bufferLength = 0;
    juce::uint32 bytesRecorded = 0;
    juce::pointer_sized_uint user = 0;
    juce::uint32 flags = 0;
    Header* next = nullptr;
    juce::pointer_sized_uint reserved = 0;
    juce::uint32 offset = 0;
    juce::pointer_sized_uint moreReserved[8] {};
};
#pragma pack(pop)

/** An open device (HMIDIIN, HMIDIOUT). */
using Handle = void*;

/** Where the service reports (CALLBACK_FUNCTION): on a thread of the service's, where
    no WinMM call may be made and no lock should be taken that a caller of the service
    holds while it waits for the service. JUCE_CALLTYPE is WinMM's __stdcall on Windows
    and nothing elsewhere. */
using Callback = void (JUCE_CALLTYPE*) (Handle device, juce::uint32 report, juce::pointer_sized_uint instance,
                                        juce::pointer_sized_uint first, juce::pointer_sized_uint second);

class Api
{
public:
    virtual ~Api() = default;

    virtual juce::uint32 numInputs() = 0;
    virtual juce::uint32 numOutputs() = 0;
    /** The device's name as the service gives it (at most 31 characters). */
    virtual Result inputName (juce::uint32 device, juce::String& name) = 0;
    virtual Result outputName (juce::uint32 device, juce::String& name) = 0;
    /** The device's interface path, which tells two devices of one name apart; empty
        where the driver does not say. */
    virtual juce::String inputInterface (juce::uint32 device) = 0;
    virtual juce::String outputInterface (juce::uint32 device) = 0;

    virtual Result inOpen (Handle* device, juce::uint32 index, Callback callback, juce::pointer_sized_uint instance) = 0;
    virtual Result inPrepareHeader (Handle device, Header* header) = 0;
    virtual Result inUnprepareHeader (Handle device, Header* header) = 0;
    virtual Result inAddBuffer (Handle device, Header* header) = 0;
    virtual Result inStart (Handle device) = 0;
    virtual Result inStop (Handle device) = 0;
    virtual Result inReset (Handle device) = 0;
    virtual Result inClose (Handle device) = 0;

    virtual Result outOpen (Handle* device, juce::uint32 index, Callback callback, juce::pointer_sized_uint instance) = 0;
    virtual Result outShortMsg (Handle device, juce::uint32 message) = 0;
    virtual Result outPrepareHeader (Handle device, Header* header) = 0;
    virtual Result outUnprepareHeader (Handle device, Header* header) = 0;
    virtual Result outLongMsg (Handle device, Header* header) = 0;
    virtual Result outReset (Handle device) = 0;
    virtual Result outClose (Handle device) = 0;
};

/** The system's WinMM (built on Windows only). */
Api& system();
} // namespace WinMM
