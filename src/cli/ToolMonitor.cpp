// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tool.h"

#include "protocol/MessageDecoder.h"
#include "protocol/WireFormat.h"

namespace ZelphoranTool
{
int Tool::monitor (const juce::StringArray&)
{
    Session session;
    std::atomic<juce::uint32> lastActiveSense { 0 };
    bool sensing = false;

    session.onMessage = [&] (const juce::MidiMessage& m)
    {
        // Active Sensing comes ten times a second: only its start and end are told.
        if (m.isActiveSense())
        {
            lastActiveSense = juce::Time::getMillisecondCounter();
            return;
        }
        context.out (MessageDecoder::describe (m, MessageDecoder::Direction::in) + "\n");
    };
    session.onCutSysex = [&] (int bytesReceived)
    {
        context.out ("SysEx cut by the system's MIDI service after " + juce::String (bytesReceived)
                     + " bytes: not shown\n");
    };

    if (const int status = find (session, Want::any, false); status != done)
        return status;

    context.out ("Listening to " + session.input->getName() + (session.found.inLoader ? " (in its firmware loader)" : "")
                 + "; Ctrl-C ends.\n");

    // Nobody reads it any more (`monitor | head -1`: the end, quietly, as a filter's),
    // or nothing can be written (a full disk: the end, with its error).
    context.closedOutputEndsQuietly = true;
    const auto outputGone = [this] { return context.outputFailure() != 0 || context.outputClosed(); };

    while (! QuitRequest::isPending() && ! outputGone())
    {
        juce::Thread::sleep (50);
        const auto last = lastActiveSense.load();
        const bool now = last != 0 && juce::Time::getMillisecondCounter() - last < WireFormat::monitorSilenceMs;
        if (now != sensing)
        {
            sensing = now;
            context.out (now ? "active sensing (every 100 ms or so)\n" : "active sensing stopped\n");
        }
    }
    return done;
}
} // namespace ZelphoranTool
