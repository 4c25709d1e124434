// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentReport.h"

#include "protocol/SettingTable.h"

#include <cstdio>

namespace ZelphoranInstrument
{
namespace
{
// Prints what the instrument does, one line at a time. ChangeReport polls: main calls look after
// each wait of at most 50 ms, and it compares the instrument and the link with what was last told.
// Stored settings are told at once through a callback instead. All of it goes through say, which
// this lock guards.
juce::CriticalSection printLock;
} // namespace

void say (const juce::String& text)
{
    const juce::ScopedLock sl (printLock);
    // Text and newline go out under one lock, so lines from the link's thread and the main loop
    // never mix; the flush lets a program reading a pipe see each line at once.
    std::fputs ((text + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);
}

juce::String bytesOf (const juce::MidiMessage& m)
{
    constexpr int shown = 12;
    const int size = m.getRawDataSize();
    // A 4096-byte SysEx shows as twelve bytes, then " ... (4096 bytes)".
    auto text = juce::String::toHexString (m.getRawData(), juce::jmin (size, shown)).toUpperCase();
    if (size > shown)
        text << " ... (" << size << " bytes)";
    return text;
}

juce::String modeText (SimulatedZelphoran::Mode mode, const SimulatedZelphoran& instrument)
{
    switch (mode)
    {
        case SimulatedZelphoran::Mode::normal:    return "running its firmware " + instrument.getFirmwareVersion();
        case SimulatedZelphoran::Mode::rebooting: return "restarting into its firmware loader";
        case SimulatedZelphoran::Mode::loader:    return "in its firmware loader";
        case SimulatedZelphoran::Mode::off:       return "off";
    }
    return {};
}

void tellEachSettingStored (SimulatedZelphoran& instrument)
{
    instrument.onSettingChanged = [] (SimulatedZelphoran::Setting setting, unsigned char value)
    {
        // A command without a table entry prints nothing; a value the setting does not take is
        // shown as its number.
        if (auto* s = SettingTable::bySetCommand ((unsigned char) setting))
            say (juce::String ("stored ") + s->name + "=" + (s->takes (value) ? s->wordFor (value) : juce::String (value)));
    };
}

// Mode and completion start as already told, but the two counters start at 0, so earlier
// violations and drops appear at the first look.
ChangeReport::ChangeReport (const SimulatedZelphoran& i, Link& l, juce::File image)
    : instrument (i), link (l), imageFile (std::move (image)), mode (i.getMode()), completeTold (i.isUploadComplete())
{
}

void ChangeReport::look()
{
    if (const auto now = instrument.getMode(); now != mode)
    {
        mode = now;
        say ("now " + modeText (mode, instrument));
        link.modeChanged (mode);
    }
    if (const bool complete = instrument.isUploadComplete(); complete != completeTold)
    {
        // Also stored when it falls back to false, so that the next upload is told again.
        completeTold = complete;
        if (complete)
        {
            const auto image = instrument.getUploadedImage();
            if (imageFile != juce::File() && ! imageFile.replaceWithData (image.getData(), image.getSize()))
                say ("cannot write " + imageFile.getFullPathName());
            say ("upload complete: " + juce::String ((int) image.getSize()) + " bytes");
        }
    }
    const auto violations = instrument.getProtocolViolations();
    for (; violationsTold < violations.size(); ++violationsTold)
        say ("protocol violation: " + violations[violationsTold]);
    for (const int dropped = link.getDroppedSysex(); droppedTold < dropped; ++droppedTold)
        say ("dropped a SysEx that came cut or too long");
}
} // namespace ZelphoranInstrument
