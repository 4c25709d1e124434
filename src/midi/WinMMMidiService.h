// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiService.h"
#include "WinMMApi.h"

class DeviceListWatch;

/**
    The MIDI devices of Windows' MIDI service (WinMM), with ports of the program's own
    (WinMMInputPort, WinMMOutputPort): the system's service on Windows, over the
    system's WinMM, and over a scripted one in the tests of any system.

    Devices are named as JUCE names them (a second device of the same name gets "-2"),
    so that a name means the same to every program that the person uses. A device that
    another program holds cannot be opened (WinMM lets one program at a time use it):
    the open says so (OpenProblem::inUse). The service tells nothing when a device comes
    or goes: the lists are compared four times a second while someone listens.
*/
class WinMMMidiService final : public MidiService
{
public:
    explicit WinMMMidiService (WinMM::Api& api);
    ~WinMMMidiService() override;

    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;

private:
    std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPortCallback* callback, OpenProblem& problem) override;
    std::unique_ptr<MidiOutputPort> openOutputPort (int index, OpenProblem& problem) override;
    void deviceListWatchingChanged (bool watching) override;

    juce::StringArray names (bool inputs);

    WinMM::Api& api;
    std::unique_ptr<DeviceListWatch> deviceListWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WinMMMidiService)
};
