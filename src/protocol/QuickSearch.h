// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FirmwareVersion.h"
#include "UpdateTarget.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiInputPortCallback.h"
#include "midi/MidiOutputPort.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/**
    The quick search for the Zelphoran, the command-line tool's: the Identity Request goes to every output at
    once, each answer is taken the moment it arrives, and the search ends as soon as
    the instrument has answered (or after a short while more, when every instrument
    on the desk is wanted). A port that stays silent costs nothing then; with nothing
    answering, the search gives up after its time-out.

    The editor's search behind its progress window keeps its own way, one port after
    the other with its fixed looks; both read the answers with the same checks
    (IdentityReply). The editor uses this one, on a thread of its own, to look for an
    instrument that has just been plugged in or switched on.
*/
class QuickSearch final : private MidiInputPortCallback
{
public:
    struct Options
    {
        /** Only the ports whose name holds this (any case), or the output of this number. */
        juce::String port;
        /** How long to wait for a first answer. */
        int timeoutMs = 1000;
        /** Wait a moment after the first answer for other instruments on the desk. */
        bool everyInstrument = false;
        /** Not the ports of this name (an instrument found already): nothing is sent there. */
        juce::String otherThan;
        /** An update's search among several Zelphorans: only the ports it allows (not owned). */
        const UpdateTarget* target = nullptr;
    };

    /** A Zelphoran that answered. */
    struct Found
    {
        juce::String inputName, outputName;
        int inputIndex = -1, outputIndex = -1;
        bool inLoader = false;
        FirmwareVersion version;
    };

    explicit QuickSearch (Options options);
    ~QuickSearch() override;

    /** Searches; shouldStop (Ctrl-C) ends the wait. The instruments found, in the
        order of their outputs. */
    std::vector<Found> run (const std::function<bool()>& shouldStop);

    /** The ports that another program held, so that they could not be opened (PortsInUse). */
    const juce::StringArray& getPortsInUse() const noexcept { return portsInUse; }

    /** True when the port option named no port at all. */
    bool portOptionMatchedNothing() const noexcept { return noPortMatched; }

    /** Opens the found instrument's ports for the caller, with the same checks as the
        editor's search (the ports still carry the names the search saw); false with
        both null otherwise. */
    static bool open (const Found& found, MidiInputPortCallback* callback, std::unique_ptr<MidiInputPort>* input,
                      std::unique_ptr<MidiOutputPort>* output);

private:
    struct Answer
    {
        MidiInputPort* source = nullptr;
        bool inLoader = false;
        FirmwareVersion version;
    };

    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;
    bool portWanted (const juce::String& name, int outputIndex) const;
    int outputFor (const juce::String& inputName, const Answer& answer, const std::function<bool()>& shouldStop);
    void closeInputs();

    Options options;
    bool noPortMatched = false;

    juce::StringArray inputNames, outputNames, portsInUse;
    struct OpenInput
    {
        int index;
        std::unique_ptr<MidiInputPort> port;
    };
    std::vector<OpenInput> inputs;

    juce::CriticalSection lock;
    std::vector<Answer> answers;
    juce::WaitableEvent answered;

    JUCE_DECLARE_NON_COPYABLE (QuickSearch)
};
