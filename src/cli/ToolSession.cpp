// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tool.h"

#include "firmware/SettingsKeepingUpdate.h"
#include "protocol/PortsInUse.h"

namespace ZelphoranTool
{
// Finds the instrument, opens its ports into a Session and reads settings through them. find runs
// search, refuses an ambiguous or unsuitable answer and opens the ports of the chosen instrument;
// readSettings needs a Session filled that way, and readFromInstrument does both in turn. search
// also leaves its list in portsInUse, which noneAnswered reads, so noneAnswered belongs after a
// search. A status other than done ends the work and is handed up unchanged.
std::vector<const SettingInfo*> allSettings()
{
    std::vector<const SettingInfo*> all;
    for (auto& s : SettingTable::all())
        all.push_back (&s);
    return all;
}


int Tool::search (bool everyInstrument, std::vector<QuickSearch::Found>& found)
{
    QuickSearch::Options searchOptions = options.search;
    searchOptions.everyInstrument = everyInstrument;
    QuickSearch quickSearch (searchOptions);
    found = quickSearch.run ([] { return QuitRequest::isPending(); });
    portsInUse = quickSearch.getPortsInUse();

    // Asked before the port option is judged: a search cut short may have matched nothing merely
    // because it was stopped.
    if (QuitRequest::isPending())
        return interruptedOr (failed);
    if (quickSearch.portOptionMatchedNothing())
        return bad ("no MIDI port matches '" + options.search.port + "' (see zelphoran list)");
    return done;
}

int Tool::find (Session& session, Want want, bool changesSomething)
{
    // A command that changes something must know that it talks to the only one.
    std::vector<QuickSearch::Found> found;
    if (const int status = search (changesSomething, found); status != done)
        return status;
    if (found.empty())
        return noneAnswered();

    if (changesSomething && found.size() > 1 && options.search.port.isEmpty())
    {
        juce::StringArray ports;
        for (auto& f : found)
            ports.add ("\"" + f.outputName + "\"");
        return bad (juce::String ((int) found.size()) + " Zelphorans answered (on " + ports.joinIntoString (", ")
                    + "): choose one with --port NAME");
    }

    // With several answers, a command that only reads, or one given --port, takes the first.
    const auto& chosen = found.front();
    if (want == Want::firmware && chosen.inLoader)
        return fail ("the Zelphoran waits in its firmware loader: run `zelphoran update`");

    if (! QuickSearch::open (chosen, &session, &session.input, &session.output))
        return fail ("the Zelphoran answered on \"" + chosen.outputName + "\", but its ports could not be opened again");

    // Set only once both ports are open, so a failed open leaves the session's earlier value
    // alone.
    session.found = chosen;
    return done;
}

int Tool::noneAnswered()
{
    if (portsInUse.isEmpty())
        return fail ("no Zelphoran answered on the MIDI ports");
    return fail ("no Zelphoran answered on the MIDI ports; " + PortsInUse::clause (portsInUse));
}

bool Tool::readSettings (Session& session, const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values)
{
    const SettingInfo* missing = nullptr;
    // The output is fetched from the session through a function, not handed over as a pointer.
    if (SettingsKeepingUpdate::read ([&session] { return session.output.get(); }, settings, values, missing))
        return true;
    // A null here means that the read failed without one setting to blame, so there is no name to
    // print.
    if (missing != nullptr)
        context.err (juce::String ("zelphoran: the Zelphoran did not answer when asked for ") + missing->name + "\n");
    return false;
}

int Tool::readFromInstrument (const std::vector<const SettingInfo*>& settings, std::vector<unsigned char>& values)
{
    Session session;
    if (const int status = find (session, Want::firmware, false); status != done)
        return status;
    return readSettings (session, settings, values) ? done : interruptedOr (failed);
}
} // namespace ZelphoranTool
