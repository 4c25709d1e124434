// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "midi/MidiOutputPort.h"

#include <juce_core/juce_core.h>

#include <array>

/** The command byte of each set frame. The get request of a setting is its set
    command plus one, and the instrument answers it with a frame of the set command. */
namespace SettingCommand
{
    constexpr unsigned char channelIn = 0x05;
    constexpr unsigned char channelOut = 0x07;
    constexpr unsigned char audioGateThreshold = 0x09;
    constexpr unsigned char keyboardMode = 0x0b;
    constexpr unsigned char legato = 0x0d;
    constexpr unsigned char lfoRetrig = 0x0f;
    constexpr unsigned char velocityCurve = 0x11;
    constexpr unsigned char aftertouchCurve = 0x13;
    constexpr unsigned char arpHold = 0x25;
}

/**
    The instrument's nine global settings in one place: the name a person types, the
    command that sets it, the interface's action code, the operations that write and
    read it, and the words for each value as the panel prints them. The editor's
    dispatch and settings read, the panel's tests and the command-line tool all use
    this one table, in the editor's read order.
*/
struct SettingInfo
{
    const char* name;          // "midi-in"
    const char* label;         // as printed on the panel: "Receive channel"
    unsigned char setCommand;  // the set frame's command; the get request is one more
    const char* actionCode;    // the interface's five-character code: "MIN  "
    bool (*set) (MidiOutputPort*, unsigned char);
    bool (*get) (MidiOutputPort*, unsigned char*);
    const char* valueWords;    // the values' words, byte 0 first, separated by '|'

    /** The values' words, byte 0 first. */
    juce::StringArray words() const;

    /** The word for a value byte; empty for a byte the setting does not take. */
    juce::String wordFor (unsigned char value) const;

    /** The byte for a word (case does not matter); -1 for a word the setting does not take. */
    int valueFor (const juce::String& word) const;

    bool takes (unsigned char value) const { return wordFor (value).isNotEmpty(); }
};

namespace SettingTable
{
    /** The nine settings, in the order the editor reads them. */
    const std::array<SettingInfo, 9>& all();

    /** The setting with this name, or nullptr. */
    const SettingInfo* byName (const juce::String& name);

    /** The setting whose set command this is, or nullptr. */
    const SettingInfo* bySetCommand (unsigned char command);

    /** The setting whose action code starts this interface message, or nullptr. */
    const SettingInfo* byActionMessage (const juce::String& message);
}
