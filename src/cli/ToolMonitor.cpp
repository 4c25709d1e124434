// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tool.h"

#include "protocol/MessageDecoder.h"
#include "protocol/WireFormat.h"

#include <mutex>
#include <utility>

namespace ZelphoranTool
{
namespace
{
/** Tells when the device lists change (on the MIDI service's thread): the monitor then
    looks whether its port is still there. */
class DeviceListNews final : private MidiService::DeviceListListener
{
public:
    DeviceListNews() { MidiService::current().addDeviceListListener (this); }
    ~DeviceListNews() override { MidiService::current().removeDeviceListListener (this); }

    bool take() { return changed.exchange (false); }

private:
    void midiDeviceListChanged() override
    {
        changed = true;
        QuitRequest::wakeWaiters();   // the main thread looks now, not at its next time
    }

    std::atomic<bool> changed { false };
};
} // namespace

int Tool::monitor (const juce::StringArray&)
{
    // Active Sensing comes ten times a second: only its start and end are told. The
    // start is told on the MIDI thread as it comes; its end by the main thread, which
    // sleeps until the silence could have lasted long enough.
    std::mutex sensingLock;
    juce::uint32 lastActiveSense = 0;   // guarded by sensingLock
    bool sensing = false;               // guarded by sensingLock

    // A line that could not be written (nobody reads any more, a full disk) ends the
    // monitor now, not at the main thread's next look.
    const auto say = [this] (const juce::String& text)
    {
        context.out (text);
        if (context.outputFailure() != 0)
            QuitRequest::wakeWaiters();
    };

    // After what its callbacks use: the session, and so the MIDI input, ends first.
    Session session;
    session.onMessage = [&] (const juce::MidiMessage& m)
    {
        if (m.isActiveSense())
        {
            const std::lock_guard<std::mutex> guard (sensingLock);
            lastActiveSense = juce::Time::getMillisecondCounter();
            if (! std::exchange (sensing, true))
                say ("active sensing (every 100 ms or so)\n");
            return;
        }
        say (MessageDecoder::describe (m, MessageDecoder::Direction::in) + "\n");
    };
    session.onCutSysex = [&] (int bytesReceived)
    {
        say ("SysEx cut by the system's MIDI service after " + juce::String (bytesReceived) +
             " bytes: not shown\n");
    };

    if (const int status = find (session, Want::any, false); status != done)
        return status;

    context.out ("Listening to " + session.input->getName() + (session.found.inLoader ? " (in its firmware loader)" : "")
                 + "; Ctrl-C ends.\n");

    // The system tells when a device comes or goes (ALSA's announcements on Linux): a
    // port that leaves the lists ends the monitor at its next look.
    DeviceListNews deviceLists;
    const auto portName = session.input->getName();

    // Nobody reads it any more (`monitor | head -1`: the end, quietly, as a filter's),
    // or nothing can be written (a full disk: the end, with its error).
    context.closedOutputEndsQuietly = true;
    const auto outputGone = [this] { return context.outputFailure() != 0 || context.outputClosed(); };

    while (!QuitRequest::isPending() && !outputGone())
    {
        int sleepMs = (int) WireFormat::monitorSilenceMs;
        {
            const std::lock_guard<std::mutex> guard (sensingLock);
            const auto since = juce::Time::getMillisecondCounter() - lastActiveSense;
            if (sensing && since >= WireFormat::monitorSilenceMs)
            {
                sensing = false;
                say ("active sensing stopped\n");
            }
            else if (sensing)
                sleepMs = (int) (WireFormat::monitorSilenceMs - since);
        }

        if (deviceLists.take() && ! MidiService::current().getInputDeviceNames().contains (portName))
        {
            return fail ("the Zelphoran's port " + portName.quoted() + " went away (unplugged or switched off)");
        }

        QuitRequest::waitFor (sleepMs);
    }
    return done;
}
} // namespace ZelphoranTool
