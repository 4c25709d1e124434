// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWMessages.h"

#include "SettingTable.h"
#include "WireFormat.h"
#include "platform/MessageQueue.h"

#include <juce_events/juce_events.h>

std::atomic<bool> HWMessages::mWaitResponse { false };
std::atomic<unsigned char> HWMessages::mWaitedSysexCommand { 0 };
std::atomic<unsigned char> HWMessages::mResponse { 0 };
juce::CriticalSection HWMessages::mutex;
int HWMessages::mWaitNumber = 0;
juce::WaitableEvent HWMessages::mAnswerArrived;

//==============================================================================
bool HWMessages::setChannelIn (MidiOutputPort* o, unsigned char v)          { return sendSetting (o, SettingCommand::channelIn, v); }
bool HWMessages::setChannelOut (MidiOutputPort* o, unsigned char v)         { return sendSetting (o, SettingCommand::channelOut, v); }
bool HWMessages::setAudioGateThreshold (MidiOutputPort* o, unsigned char v) { return sendSetting (o, SettingCommand::audioGateThreshold, v); }
bool HWMessages::setKeyboardMode (MidiOutputPort* o, unsigned char v)       { return sendSetting (o, SettingCommand::keyboardMode, v); }
bool HWMessages::setLegatoState (MidiOutputPort* o, unsigned char v)        { return sendSetting (o, SettingCommand::legato, v); }
bool HWMessages::setLFORetrig (MidiOutputPort* o, unsigned char v)          { return sendSetting (o, SettingCommand::lfoRetrig, v); }
bool HWMessages::setVelocityCurbNum (MidiOutputPort* o, unsigned char v)    { return sendSetting (o, SettingCommand::velocityCurve, v); }
bool HWMessages::setAftertouchCurbNum (MidiOutputPort* o, unsigned char v)  { return sendSetting (o, SettingCommand::aftertouchCurve, v); }
bool HWMessages::setArpHold (MidiOutputPort* o, unsigned char v)            { return sendSetting (o, SettingCommand::arpHold, v); }

// The get request is the set command plus one; the answer comes with the set command.
bool HWMessages::getChannelIn (MidiOutputPort* o, unsigned char* v)          { return requestSetting (o, SettingCommand::channelIn, v); }
bool HWMessages::getChannelOut (MidiOutputPort* o, unsigned char* v)         { return requestSetting (o, SettingCommand::channelOut, v); }
bool HWMessages::getAudioGateThreshold (MidiOutputPort* o, unsigned char* v) { return requestSetting (o, SettingCommand::audioGateThreshold, v); }
bool HWMessages::getKeyboardMode (MidiOutputPort* o, unsigned char* v)       { return requestSetting (o, SettingCommand::keyboardMode, v); }
bool HWMessages::getLegatoState (MidiOutputPort* o, unsigned char* v)        { return requestSetting (o, SettingCommand::legato, v); }
bool HWMessages::getLFORetrig (MidiOutputPort* o, unsigned char* v)          { return requestSetting (o, SettingCommand::lfoRetrig, v); }
bool HWMessages::getVelocityCurbNum (MidiOutputPort* o, unsigned char* v)    { return requestSetting (o, SettingCommand::velocityCurve, v); }
bool HWMessages::getAftertouchCurbNum (MidiOutputPort* o, unsigned char* v)  { return requestSetting (o, SettingCommand::aftertouchCurve, v); }
bool HWMessages::getArpHold (MidiOutputPort* o, unsigned char* v)            { return requestSetting (o, SettingCommand::arpHold, v); }

//==============================================================================
bool HWMessages::sendSetting (MidiOutputPort* output, unsigned char command, unsigned char value)
{
    const juce::ScopedLock sl (mutex);

    if (output == nullptr)
        return false;

    SysexBuilder frame (command, &value, 1, WireFormat::headerValue, false);
    return output->sendMessageNow (frame.toMidiMessage());
}

bool HWMessages::requestSetting (MidiOutputPort* output, unsigned char setCommand, unsigned char* value)
{
    const juce::ScopedLock sl (mutex);

    if (output == nullptr)
        return false;

    SysexBuilder frame ((unsigned char) (setCommand + 1), nullptr, 0, WireFormat::headerValue, false);
    return SndSysexAndWaitNotEncMsg (output, &frame, setCommand, value);
}

bool HWMessages::SndSysexAndWaitNotEncMsg (MidiOutputPort* output, SysexBuilder* frame,
                                           unsigned char answerCommand, unsigned char* value)
{
    const juce::ScopedLock sl (mutex);

    if (output == nullptr || frame == nullptr || frame->mFrameLength <= 0)
        return false;

    const int waitNumber = ++mWaitNumber;
    mWaitedSysexCommand.store (answerCommand, std::memory_order_relaxed);
    mWaitResponse.store (true, std::memory_order_release);
    mAnswerArrived.reset();

    // A request that never left needs no wait: no answer can come.
    if (! output->sendMessageNow (frame->toMidiMessage()))
    {
        mWaitResponse.store (false, std::memory_order_release);
        return false;
    }

    if (! waitForAnswer (waitNumber))
        return false;

    if (value != nullptr)
        *value = mResponse.load (std::memory_order_relaxed);
    return true;
}

bool HWMessages::waitForAnswer (int waitNumber)
{
    const bool onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    const double deadline = juce::Time::getMillisecondCounterHiRes() + answerTimeoutMs;

    // Alternates a wait of at most a millisecond, which the answer cuts short, with the
    // messages waiting on the message thread: the interface stays alive, and an answer
    // is taken within microseconds of its arrival instead of at the end of a slice.
    for (;;)
    {
        mAnswerArrived.wait (1);
        if (! mWaitResponse.load (std::memory_order_acquire))
            return true;

        // Whatever waits on the message thread is handled, without a sleep of its own:
        // the wait above keeps the pace. A program that is quitting handles nothing more.
        if (onMessageThread && ! MessageQueue::quitPosted())
            MessageQueue::handlePending();

        // A read started by an event handled in the loop has taken the request state
        // over; whatever is in mResponse now is that read's answer, not ours.
        if (mWaitNumber != waitNumber)
            return false;

        if (! mWaitResponse.load (std::memory_order_acquire))
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            break;
    }

    // Cleared here unless the answer came between the last look and now; after this,
    // a late answer finds the wait over and is ignored.
    return ! mWaitResponse.exchange (false, std::memory_order_acq_rel);
}

void HWMessages::midiReceived (const juce::MidiMessage& message)
{
    if (! mWaitResponse.load (std::memory_order_acquire) || ! message.isSysEx())
        return;

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    // The command and the value must both lie before the message's F7.
    using WireFormat::commandPosition, WireFormat::payloadPosition;
    for (int i = 1; i < juce::jmin (size, payloadPosition + 1); ++i)
        if (data[i] == WireFormat::sysexEnd)
            return;

    if (size <= payloadPosition || data[commandPosition] != mWaitedSysexCommand.load (std::memory_order_relaxed))
        return;

    mResponse.store (data[payloadPosition], std::memory_order_relaxed);
    mWaitResponse.store (false, std::memory_order_release);
    mAnswerArrived.signal();
}
