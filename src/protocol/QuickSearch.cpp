// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickSearch.h"

#include "midi/MidiService.h"
#include "protocol/HWDetector.h"
#include "protocol/WireFormat.h"
#include "protocol/IdentityReply.h"
#include "protocol/PortsInUse.h"

namespace
{
// Other instruments on the desk answer within a few milliseconds of the first.
constexpr int othersMs = 50;
// An instrument whose input has no output of the same name: each output is asked alone.
constexpr int pairingLookMs = 150;
// The longest single wait, so that a stop request is noticed within about this time even when
// nothing answers.
constexpr int pollMs = 5;
} // namespace

QuickSearch::QuickSearch (Options o) : options (std::move (o)) {}

// The open inputs hold this object as their callback, so they have to go before its members do.
QuickSearch::~QuickSearch() { closeInputs(); }

void QuickSearch::closeInputs()
{
    // All ports are stopped before the first is destroyed. Answers keep bare pointers to these
    // ports, so they must be matched to inputs before this runs.
    for (auto& input : inputs)
        input.port->stop();
    inputs.clear();
}

bool QuickSearch::portWanted (const juce::String& name, int outputIndex) const
{
    if (options.otherThan.isNotEmpty() && name == options.otherThan)
        return false;
    if (options.target != nullptr && ! options.target->allows (name))
        return false;
    if (options.port.isEmpty())
        return true;
    // A port of digits alone is an output index, not part of a name: "2" takes only output 2, and
    // not one called "Synth 2" at index 0.
    if (options.port.containsOnly ("0123456789"))
        return outputIndex == options.port.getIntValue();
    return name.containsIgnoreCase (options.port);
}

void QuickSearch::handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return;

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    Answer answer;
    answer.source = source;
    using namespace WireFormat;
    // One read compares against one member code, so the message is read up to twice. A reply with
    // member 01 03 is "other" here and a match in the second read, which marks it as coming from
    // the loader.
    auto reply = IdentityReply::read (data, size, family1, family2, member1, firmwareMember2);
    if (reply.kind != IdentityReply::Kind::match)
    {
        reply = IdentityReply::read (data, size, family1, family2, member1, loaderMember2);
        answer.inLoader = true;
    }
    if (reply.kind != IdentityReply::Kind::match)
        return;

    answer.version = reply.version;
    {
        // Guards the list against run, which reads it while answers come in. The lock is released
        // before the signal, so the woken thread can take it at once.
        const juce::ScopedLock sl (lock);
        answers.push_back (answer);
    }
    answered.signal();
}

std::vector<QuickSearch::Found> QuickSearch::run (const std::function<bool()>& shouldStop)
{
    auto& service = MidiService::current();
    // Every index used below, and in the results, is a position in these two lists.
    inputNames = service.getInputDeviceNames();
    outputNames = service.getOutputDeviceNames();

    // Listen first, then ask: an answer may come back within a millisecond.
    for (int i = 0; i < inputNames.size(); ++i)
    {
        // Only a name can narrow the inputs. A number counts outputs, so with one all inputs are
        // listened to, apart from the excluded port.
        if (options.port.isNotEmpty() && ! options.port.containsOnly ("0123456789")
            && ! inputNames[i].containsIgnoreCase (options.port))
            continue;
        if (options.otherThan.isNotEmpty() && inputNames[i] == options.otherThan)
            continue;
        auto problem = MidiService::OpenProblem::none;
        if (auto port = service.openInput (i, this, &problem))
        {
            port->start();
            inputs.push_back ({ i, std::move (port) });
        }
        else if (problem == MidiService::OpenProblem::inUse)
        {
            portsInUse.addIfNotAlreadyThere (inputNames[i]);
        }
    }

    int asked = 0;
    for (int o = 0; o < outputNames.size(); ++o)
    {
        if (! portWanted (outputNames[o], o))
            continue;
        // Counted before opening, so a port that matched but is busy does not make noPortMatched
        // true.
        ++asked;
        auto problem = MidiService::OpenProblem::none;
        // The output lives only for this if statement: it is closed again before the next one is
        // opened.
        if (auto output = service.openOutput (o, &problem))
            HWDetector::sendIdRequest (output.get());
        else if (problem == MidiService::OpenProblem::inUse)
            portsInUse.addIfNotAlreadyThere (outputNames[o]);
    }
    noPortMatched = options.port.isNotEmpty() && asked == 0;

    // The first answer, or the time-out; then, if every instrument is wanted, a moment more.
    auto waitFor = [&] (int ms, size_t beyond)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        for (;;)
        {
            {
                const juce::ScopedLock sl (lock);
                // The count decides, not the event: an answer that came before the wait began is
                // still seen.
                if (answers.size() > beyond)
                    return true;
            }
            const auto now = juce::Time::getMillisecondCounter();
            // The signed difference stays right when the 32-bit counter wraps: with end at 5 and
            // now at 0xFFFFFFF0, 21 ms are left.
            if (shouldStop() || (juce::int32) (end - now) <= 0)
                return false;
            answered.wait (juce::jmin (pollMs, (int) (end - now)));
        }
    };

    // Each further answer starts a new 50 ms: answers at 3, 40 and 85 ms end the search at about
    // 135 ms. Unless every instrument is wanted, the first answer ends it.
    if (asked > 0 && waitFor (options.timeoutMs, 0) && options.everyInstrument)
        while (waitFor (othersMs, [&] { const juce::ScopedLock sl (lock); return answers.size(); }()))
        {
        }

    // Worked on as a copy, because outputFor may send new requests whose answers are added to the
    // list while this loop runs, and the input callback needs the lock to add them.
    std::vector<Answer> got;
    {
        const juce::ScopedLock sl (lock);
        got = answers;
    }

    std::vector<Found> found;
    for (auto& answer : got)
    {
        Found f;
        for (auto& input : inputs)
            if (input.port.get() == answer.source)
                f.inputIndex = input.index;
        if (f.inputIndex < 0)
            continue;

        f.inputName = inputNames[f.inputIndex];
        // One device, one name: an answer on an input belongs to the output of that name.
        f.outputIndex = outputFor (f.inputName, answer, shouldStop);
        if (f.outputIndex < 0)
            continue;
        f.outputName = outputNames[f.outputIndex];
        f.inLoader = answer.inLoader;
        f.version = answer.version;

        // The same instrument answering twice (a second request, an echo) counts once.
        const bool seen = std::any_of (found.begin(), found.end(),
                                       [&] (const Found& other) { return other.inputIndex == f.inputIndex; });
        if (! seen)
            found.push_back (f);
    }

    // Not earlier: outputFor still listens on these inputs, and the source pointers are compared
    // with them. Closing them here also leaves the ports free for open.
    closeInputs();
    // Answers arrive in varying order; sorting by output index makes the result independent of it.
    std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b) { return a.outputIndex < b.outputIndex; });
    return found;
}

int QuickSearch::outputFor (const juce::String& inputName, const Answer& answer, const std::function<bool()>& shouldStop)
{
    // When several wanted outputs share the input's name, the one with the lowest index is taken.
    for (int o = 0; o < outputNames.size(); ++o)
        if (outputNames[o] == inputName && portWanted (outputNames[o], o))
            return o;

    // No output of that name: ask the outputs one at a time, listening on that input.
    for (int o = 0; o < outputNames.size() && ! shouldStop(); ++o)
    {
        if (! portWanted (outputNames[o], o))
            continue;
        // Answers already in the list came from earlier requests and say nothing about this
        // output, so only those from this position on count.
        size_t before;
        {
            const juce::ScopedLock sl (lock);
            before = answers.size();
        }
        if (auto output = MidiService::current().openOutput (o))
            HWDetector::sendIdRequest (output.get());

        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) pairingLookMs;
        while ((juce::int32) (end - juce::Time::getMillisecondCounter()) > 0 && ! shouldStop())
        {
            {
                const juce::ScopedLock sl (lock);
                // Only an answer on the same input pairs it with this output; one that arrives on
                // another input is passed over.
                for (size_t i = before; i < answers.size(); ++i)
                    if (answers[i].source == answer.source)
                        return o;
            }
            answered.wait (pollMs);
        }
    }
    // No output led to an answer on this input, or the search was stopped; run then leaves the
    // instrument out.
    return -1;
}

bool QuickSearch::open (const Found& found, MidiInputPortCallback* callback, std::unique_ptr<MidiInputPort>* input,
                        std::unique_ptr<MidiOutputPort>* output)
{
    // The engine's own hand-over, with the editor's checks: what the search saw is
    // what the instrument's ports must still be.
    const juce::ScopedLock sl (HWDetector::mutex);
    // The fields are filled in before openFoundPorts is called, all under the one lock, so that
    // others who take it never see one instrument's input beside another's output or version.
    HWDetector::mFound = true;
    HWDetector::mFoundIn = found.inputIndex;
    HWDetector::mFoundOut = found.outputIndex;
    HWDetector::keepFirmwareVersion (found.version);
    return HWDetector::openFoundPorts (found.inputName, found.outputName, callback, input, output);
}
