// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SysexBuilder.h"
#include "midi/MidiOutputPort.h"

#include <atomic>

/**
    Reads and writes the instrument's nine global settings with plain frames.

    A set operation sends one frame and awaits nothing. A get operation sends a
    request and waits on the calling thread (the message thread, whose loop keeps
    running) for the answer, which the application's input callback hands over
    through midiReceived. Only static members: never instantiated.
*/
class HWMessages final
{
public:
    HWMessages() = delete;

    /** How long a get operation waits for its answer. */
    static constexpr int answerTimeoutMs = 500;

    //==============================================================================
    /** Set operations: one plain frame with the set command and the value; false when
        the port is null or the frame could not be sent (the instrument's port is gone). */
    static bool setChannelIn (MidiOutputPort* output, unsigned char value);
    static bool setChannelOut (MidiOutputPort* output, unsigned char value);
    static bool setAudioGateThreshold (MidiOutputPort* output, unsigned char value);
    static bool setKeyboardMode (MidiOutputPort* output, unsigned char value);
    static bool setLegatoState (MidiOutputPort* output, unsigned char value);
    static bool setLFORetrig (MidiOutputPort* output, unsigned char value);
    static bool setVelocityCurbNum (MidiOutputPort* output, unsigned char value);
    static bool setAftertouchCurbNum (MidiOutputPort* output, unsigned char value);
    static bool setArpHold (MidiOutputPort* output, unsigned char value);

    //==============================================================================
    /** Get operations: true with the value written, or false (value untouched) when no
        answer came within answerTimeoutMs, the port is null, the request could not be
        sent (at once, without waiting), or a read started during this one's wait took
        the wait over. */
    static bool getChannelIn (MidiOutputPort* output, unsigned char* value);
    static bool getChannelOut (MidiOutputPort* output, unsigned char* value);
    static bool getAudioGateThreshold (MidiOutputPort* output, unsigned char* value);
    static bool getKeyboardMode (MidiOutputPort* output, unsigned char* value);
    static bool getLegatoState (MidiOutputPort* output, unsigned char* value);
    static bool getLFORetrig (MidiOutputPort* output, unsigned char* value);
    static bool getVelocityCurbNum (MidiOutputPort* output, unsigned char* value);
    static bool getAftertouchCurbNum (MidiOutputPort* output, unsigned char* value);
    static bool getArpHold (MidiOutputPort* output, unsigned char* value);

    //==============================================================================
    /** Sends the frame and waits for an answer whose byte 8 is answerCommand. */
    static bool SndSysexAndWaitNotEncMsg (MidiOutputPort* output, SysexBuilder* frame,
                                          unsigned char answerCommand, unsigned char* value);

    /** Offered every incoming message except Active Sensing, on the MIDI input thread. */
    static void midiReceived (const juce::MidiMessage& message);

    /** Set (release) by a get before it sends; cleared (release) by the matching answer
        after mResponse was written, or by the time-out; read with acquire. */
    static std::atomic<bool> mWaitResponse;
    static std::atomic<unsigned char> mWaitedSysexCommand;
    static std::atomic<unsigned char> mResponse;
    static juce::CriticalSection mutex;

private:
    static bool sendSetting (MidiOutputPort* output, unsigned char command, unsigned char value);
    /** Sends the get request of the setting with this set command (the command plus
        one) and waits for the answer, which carries the set command. */
    static bool requestSetting (MidiOutputPort* output, unsigned char setCommand, unsigned char* value);
    static bool waitForAnswer (int waitNumber);

    // Counts the waits begun; only touched on the message thread, under mutex.
    static int mWaitNumber;

    // Wakes the waiting read as soon as its answer is there; the flag decides.
    static juce::WaitableEvent mAnswerArrived;
};
