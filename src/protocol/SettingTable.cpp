// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingTable.h"

#include "ActionCode.h"
#include "HWMessages.h"

namespace
{
// clang-format off
const std::array<SettingInfo, 9> settings { {
    { "midi-in",          "Receive channel",       SettingCommand::channelIn,          ActionCode::channelIn,       &HWMessages::setChannelIn,          &HWMessages::getChannelIn,
      "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|all" },
    { "midi-out",         "Transmit channel",      SettingCommand::channelOut,         ActionCode::channelOut,      &HWMessages::setChannelOut,         &HWMessages::getChannelOut,
      "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16" },
    { "audio-gate",       "Audio gate threshold",  SettingCommand::audioGateThreshold, ActionCode::audioGate,       &HWMessages::setAudioGateThreshold, &HWMessages::getAudioGateThreshold,
      "high|medium|low" },
    { "lfo-retrigger",    "LFO key retrigger",     SettingCommand::lfoRetrig,          ActionCode::lfoRetrigger,    &HWMessages::setLFORetrig,          &HWMessages::getLFORetrig,
      "off|on" },
    { "arp-hold",         "Arpeggiator hold",      SettingCommand::arpHold,            ActionCode::arpHold,         &HWMessages::setArpHold,            &HWMessages::getArpHold,
      "off|on" },
    { "note-priority",    "Note priority",         SettingCommand::keyboardMode,       ActionCode::notePriority,    &HWMessages::setKeyboardMode,       &HWMessages::getKeyboardMode,
      "last|low|high" },
    { "legato",           "Envelope legato",       SettingCommand::legato,             ActionCode::legato,          &HWMessages::setLegatoState,        &HWMessages::getLegatoState,
      "off|on" },
    // The curves' three lever positions, top to bottom: straight; rising fast then
    // flat (loud early: for a light touch); rising slowly then steep (a firm touch).
    { "velocity-curve",   "Velocity response",     SettingCommand::velocityCurve,      ActionCode::velocityCurve,   &HWMessages::setVelocityCurbNum,    &HWMessages::getVelocityCurbNum,
      "linear|logarithmic|exponential" },
    { "aftertouch-curve", "Aftertouch response",   SettingCommand::aftertouchCurve,    ActionCode::aftertouchCurve, &HWMessages::setAftertouchCurbNum,  &HWMessages::getAftertouchCurbNum,
      "linear|logarithmic|exponential" },
} };
// clang-format on
} // namespace

// Splits valueWords at each '|', so a word's position in the result is its value byte. The list is
// built anew on every call, which is why the two lookups below keep it in a local.
juce::StringArray SettingInfo::words() const
{
    return juce::StringArray::fromTokens (valueWords, "|", {});
}

// The byte is the index into the words: for "midi-in", 0 gives "1" and 16 gives "all", while 17 is
// past the end and gives the empty string. takes() relies on that empty result to refuse a byte.
juce::String SettingInfo::wordFor (unsigned char value) const
{
    const auto all = words();
    return value < all.size() ? all[value] : juce::String();
}

// The inverse of wordFor. Whole words are compared, so for "midi-in" the word "1" gives 0 and "10"
// gives 9, not a prefix match.
int SettingInfo::valueFor (const juce::String& word) const
{
    const auto all = words();
    // The index becomes the byte that is sent, so reordering a setting's words in the table
    // changes what each word does.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].equalsIgnoreCase (word.trim()))
            return i;
    return -1;
}

// The table has static storage, so this reference and the pointers from the lookups below stay
// valid while the program runs.
const std::array<SettingInfo, 9>& SettingTable::all()
{
    return settings;
}

// Unlike valueFor, this compares exactly: case matters and surrounding spaces are not trimmed.
const SettingInfo* SettingTable::byName (const juce::String& name)
{
    for (auto& s : settings)
        if (name == s.name)
            return &s;
    return nullptr;
}

// Matches set commands only; a get request, one higher, finds nothing: 0x05 gives "midi-in", 0x06
// gives nullptr.
const SettingInfo* SettingTable::bySetCommand (unsigned char command)
{
    for (auto& s : settings)
        if (s.setCommand == command)
            return &s;
    return nullptr;
}

const SettingInfo* SettingTable::byActionMessage (const juce::String& message)
{
    // Only the start is compared, so whatever follows the code is left to the caller. The first
    // match in table order wins, so no code may be the beginning of another.
    for (auto& s : settings)
        if (message.startsWith (s.actionCode))
            return &s;
    return nullptr;
}
