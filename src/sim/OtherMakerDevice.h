#pragma once

#include "midi/VirtualMidiService.h"

/**
    A MIDI device of another maker on the virtual service: it answers Identity
    Requests with its own manufacturer, family and member codes, and nothing else.
*/
class OtherMakerDevice final : public VirtualMidiDevice
{
public:
    OtherMakerDevice (VirtualMidiService& service, const juce::String& name);
    ~OtherMakerDevice() override;

    void receivedFromComputer (const juce::MidiMessage& message) override;

private:
    VirtualMidiService& service;
    VirtualMidiService::DeviceId deviceId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OtherMakerDevice)
};
