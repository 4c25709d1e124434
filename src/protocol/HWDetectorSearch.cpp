// SPDX-License-Identifier: GPL-3.0-or-later
#include "HWDetectorSearch.h"

#include "PortsInUse.h"
#include "midi/MidiService.h"

#include <cstdio>

namespace
{
// Probes the MIDI outputs in turn while the opened inputs listen. The constructor fixes the device
// lists and starts the inputs, so it has to finish before run sends anything; run then hands each
// permitted output to tryOutput, which sends the request and polls the flag that mCallback sets
// from the MIDI input thread. A hit ends the search and is left in HWDetector's static members, as
// list indexes.
constexpr int attemptsPerPort = 5;
// Ten looks of 100 ms give a silent port about one second in its first attempt.
constexpr int looksPerAttempt = 10;
constexpr int lookIntervalMs = 100;
} // namespace

HWDetector::Search::Search()
{
    auto& service = MidiService::current();
    mOutputNames = service.getOutputDeviceNames();
    mInputNames = service.getInputDeviceNames();

    for (int i = 0; i < mInputNames.size(); ++i)
    {
        auto problem = MidiService::OpenProblem::none;
        if (auto port = service.openInput (i, &mCallback, &problem))
        {
            port->start();
            // The device index is kept because inputs that fail to open leave gaps: if only 0 and
            // 2 open, the second entry holds 2.
            mOpenInputs.push_back ({ i, std::move (port) });
        }
        else
        {
            if (problem == MidiService::OpenProblem::inUse)
                mPortsInUse.addIfNotAlreadyThere (mInputNames[i]);
            if (diagnosticLines.load (std::memory_order_relaxed))
                std::printf ("Unable to open %i \n", i);
            std::fflush (stdout);
        }
    }
}

HWDetector::Search::~Search()
{
    for (auto& input : mOpenInputs)
        input.port->stop();

    // Closes the ports while mCallback still exists; left to member destruction, mCallback would
    // go first, being declared after mOpenInputs.
    mOpenInputs.clear();
}

void HWDetector::Search::run (ProgressObserver& observer)
{
    observer.setProgress (0.0);
    mFound = false;

    // An update among several Zelphorans sends to its own instrument's port alone.
    auto searched = [] (const juce::String& name) { return mUpdateTarget == nullptr || mUpdateTarget->allows (name); };
    int numOutputs = 0;
    for (auto& name : mOutputNames)
        numOutputs += searched (name) ? 1 : 0;
    // Avoids a division by zero in step; mFound is already false, so the search counts as failed.
    if (numOutputs == 0)
        return;

    // One step is one attempt on one port: two permitted outputs give 1 / (5 * 2) = 0.1, so each
    // port is worth 0.5.
    const double step = 1.0 / (attemptsPerPort * numOutputs);
    double progressSoFar = 0.0;

    for (int o = 0; o < mOutputNames.size() && ! observer.shouldStop(); ++o)
        if (searched (mOutputNames[o]) && tryOutput (observer, o, step, progressSoFar))
            return;
}

bool HWDetector::Search::tryOutput (ProgressObserver& observer, int outputIndex, double step, double& progressSoFar)
{
    auto problem = MidiService::OpenProblem::none;
    auto output = MidiService::current().openOutput (outputIndex, &problem);
    if (output == nullptr)
    {
        if (problem == MidiService::OpenProblem::inUse)
            mPortsInUse.addIfNotAlreadyThere (mOutputNames[outputIndex]);
        // A port that cannot be opened is credited with all its attempts at once, so the bar does
        // not fall behind.
        progressSoFar += attemptsPerPort * step;
        observer.setProgress (progressSoFar);
        return false;
    }

    // Once per port: the device ID and source of a reply to an earlier port stay.
    mCallback.mAnswered.store (false, std::memory_order_release);

    for (int attempt = 0; attempt < attemptsPerPort; ++attempt)
    {
        sendIdRequest (output.get());

        bool answered = false;
        for (int look = 0; look < looksPerAttempt && ! answered; ++look)
        {
            // Checked before each sleep, so a stop request takes effect after about 100 ms at
            // most.
            if (observer.shouldStop())
                return false;

            juce::Thread::sleep (lookIntervalMs);
            answered = mCallback.mAnswered.load (std::memory_order_acquire);
        }

        if (! answered)
        {
            progressSoFar += step;
            observer.setProgress (progressSoFar);
            // No reply to this port is taken any more; the next attempt looks only once.
            mCallback.mAnswered.store (true, std::memory_order_release);
            continue;
        }

        const auto deviceId = mCallback.mReplyDeviceId.load (std::memory_order_relaxed);

        if (deviceId == 0xff)
        {
            // A Zelphoran waiting in its loader passed by: the caller may offer to finish its update.
            if (mLoaderAnswered.load() && mLoaderPort.isEmpty())
                mLoaderPort = mOutputNames[outputIndex];
            // Credits the attempts that are now skipped. For a port silent from the start of the
            // search, attempt 0 added one step and attempt 1 finds the initial 0xff here, adding
            // the other four.
            progressSoFar += (attemptsPerPort - attempt) * step;
            observer.setProgress (progressSoFar);
            return false;
        }

        // Besides the wanted ID, 0x7f is accepted, the SysEx ID that addresses all devices.
        if (deviceId == mID || deviceId == 0x7f)
        {
            mFoundIn = deviceIndexOf (mCallback.mReplySource.load (std::memory_order_relaxed));
            mFoundOut = outputIndex;
            mFound = true;
            return true;
        }

        // The right kind of instrument under another device ID: ask again, no progress.
    }

    return false;
}

int HWDetector::Search::deviceIndexOf (MidiInputPort* port) const
{
    for (auto& input : mOpenInputs)
        if (input.port.get() == port)
            return input.deviceIndex;
    // Becomes mFoundIn when the reply's source is none of the open inputs; noteFoundNames and
    // openFoundPorts test for a negative index before using it.
    return -1;
}
