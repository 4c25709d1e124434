// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/VirtualMidiService.h"
#include "midi/WinMMApi.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>

/**
    Windows' MIDI service (WinMM) played by code, so that the program's WinMM ports and
    service can be tried on any system. Its devices are those of a virtual MIDI service
    (a simulated instrument on its desk), and it hands their messages over as WinMM's
    drivers do (Wine's ALSA driver, read for this): a short message in one report
    (MIM_DATA); SysEx bytes copied into the buffers the port queued, in order, each
    reported when it is full or ends with F7 (MIM_LONGDATA); what finds no buffer is
    dropped without a word; the reports come on a thread of the service's own, the
    close report at once. A buffer that is queued, or prepared, is checked as WinMM
    checks it.

    And it misbehaves on request: an open that fails with a given answer (another
    program holds the device: MMSYSERR_ALLOCATED), a buffer that cannot be prepared,
    Active Sensing that never arrives (as Wine's driver and some others filter it),
    reports held back and then delivered at once, reports delivered after the close,
    long messages refused, and a device that stops taking a long message half-way.
*/
class ScriptedWinMM final : public WinMM::Api
{
public:
    explicit ScriptedWinMM (VirtualMidiService& devices);
    ~ScriptedWinMM() override;

    //==============================================================================
    /** Opening the device of this name answers this (noError: opens). */
    void setOpenResult (const juce::String& name, WinMM::Result result);
    /** Preparing an input buffer answers this, from the given buffer on (counted from 1). */
    void failInputPrepareFrom (int buffer, WinMM::Result result);
    /** Active Sensing from the devices never reaches a port. */
    std::atomic<bool> filtersActiveSensing { false };
    /** Reports wait until this is cleared again; the bytes go on filling buffers. */
    void holdReports (bool hold);
    /** True once every report posted so far has been delivered. */
    bool waitUntilReportsDelivered (int timeoutMs = 5000);
    /** What a port opened later gets after its close: the last data and SysEx reports
        it had, again, under the closed handle and its instance. */
    std::atomic<bool> repeatsReportsAfterClose { false };
    /** midiOutLongMsg answers this (noError: takes it). */
    std::atomic<WinMM::Result> longMessageResult { WinMM::noError };
    /** The device takes no more bytes: a long message taken is never finished (until
        midiOutReset), and short messages are refused with MIDIERR_NODEVICE. */
    std::atomic<bool> outputStalled { false };
    /** The stalled device takes its bytes after all: every long message it held is
        finished and reported, as a device that comes back does (no midiOutReset). */
    void finishStalledMessages();

    //==============================================================================
    /** The device sends these bytes of a SysEx now, as a long message trickles in over
        the wire: into the buffers of the input port open on it, as they stand. */
    void receiveSysexBytes (int inputIndex, const std::vector<juce::uint8>& bytes);

    /** Counts of calls, for the tests to read. */
    int getOutputResets() const noexcept { return outputResets.load(); }
    int getOpenInputs() const;
    int getOpenOutputs() const;
    /** Buffers that a port queued and that were never handed back (leaked to the
        service): each is a fault of the port, as the service may write it any time. */
    int getBuffersStillQueued() const;
    /** Output buffers prepared and not unprepared again. */
    int getOutputHeadersPrepared() const;

    //==============================================================================
    juce::uint32 numInputs() override;
    juce::uint32 numOutputs() override;
    WinMM::Result inputName (juce::uint32 device, juce::String& name) override;
    WinMM::Result outputName (juce::uint32 device, juce::String& name) override;
    juce::String inputInterface (juce::uint32 device) override;
    juce::String outputInterface (juce::uint32 device) override;

    WinMM::Result inOpen (WinMM::Handle* device, juce::uint32 index, WinMM::Callback callback, juce::pointer_sized_uint instance) override;
    WinMM::Result inPrepareHeader (WinMM::Handle device, WinMM::Header* header) override;
    WinMM::Result inUnprepareHeader (WinMM::Handle device, WinMM::Header* header) override;
    WinMM::Result inAddBuffer (WinMM::Handle device, WinMM::Header* header) override;
    WinMM::Result inStart (WinMM::Handle device) override;
    WinMM::Result inStop (WinMM::Handle device) override;
    WinMM::Result inReset (WinMM::Handle device) override;
    WinMM::Result inClose (WinMM::Handle device) override;

    WinMM::Result outOpen (WinMM::Handle* device, juce::uint32 index, WinMM::Callback callback, juce::pointer_sized_uint instance) override;
    WinMM::Result outShortMsg (WinMM::Handle device, juce::uint32 message) override;
    WinMM::Result outPrepareHeader (WinMM::Handle device, WinMM::Header* header) override;
    WinMM::Result outUnprepareHeader (WinMM::Handle device, WinMM::Header* header) override;
    WinMM::Result outLongMsg (WinMM::Handle device, WinMM::Header* header) override;
    WinMM::Result outReset (WinMM::Handle device) override;
    WinMM::Result outClose (WinMM::Handle device) override;

private:
    struct Report
    {
        WinMM::Callback callback;
        WinMM::Handle device;
        juce::uint32 message;
        juce::pointer_sized_uint instance, first;
    };
    class InDevice;
    struct OutDevice;
    class ReportThread;

    void post (const Report& report);
    void deliverNow (const Report& report);
    InDevice* findIn (WinMM::Handle device);
    OutDevice* findOut (WinMM::Handle device);
    WinMM::Result openResultFor (const juce::String& name);

    VirtualMidiService& devices;
    mutable juce::CriticalSection lock;
    std::map<juce::String, WinMM::Result> openResults;              // under lock
    int inputPrepareFailsFrom = 0;                                  // under lock
    WinMM::Result inputPrepareFailure = WinMM::noError;             // under lock
    std::vector<std::unique_ptr<InDevice>> inDevices;               // under lock
    std::vector<std::unique_ptr<OutDevice>> outDevices;             // under lock
    std::atomic<int> outputResets { 0 };
    std::unique_ptr<ReportThread> reports;

    JUCE_DECLARE_NON_COPYABLE (ScriptedWinMM)
};
