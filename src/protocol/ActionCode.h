// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The interface's action codes: the five characters that start each message a control
    broadcasts and the application's dispatch takes. A setting's message carries its
    value after the code ("VELO 1"); the others are the code alone. The controls that
    send a code and the dispatch that reads it both name it from here; the settings'
    codes are also the action-code column of SettingTable.
*/
namespace ActionCode
{
// The nine settings, each followed by its value byte in decimal.
constexpr const char* channelIn = "MIN  ";
constexpr const char* channelOut = "MOUT ";
constexpr const char* audioGate = "INGN ";
constexpr const char* lfoRetrigger = "LFO  ";
constexpr const char* arpHold = "ARP  ";
constexpr const char* notePriority = "MKEY ";
constexpr const char* legato = "LKEY ";
constexpr const char* velocityCurve = "VELO ";
constexpr const char* aftertouchCurve = "AFTE ";

// The commands.
constexpr const char* connect = "COMI ";        // the lamp: CONNECT
constexpr const char* firmwareUpdate = "FIRM "; // the Firmware tab's update button
constexpr const char* save = "SAVE ";           // Save settings...
constexpr const char* load = "LOAD ";           // Load settings...
constexpr const char* undo = "UNDO ";
constexpr const char* redo = "REDO ";
constexpr const char* readAgain = "READ "; // F5, and coming back from another program
constexpr const char* monitor = "MONI ";   // the MIDI Monitor window

/** A setting's message: its code and the value byte. */
inline juce::String withValue (const char* code, int value)
{
    return juce::String (code) + juce::String (value);
}
} // namespace ActionCode
