// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tool.h"

#include "ToolJson.h"

namespace ZelphoranTool
{
namespace
{
/** Listens to nothing: the ports of list are opened only to see whether they can be. */
struct Deaf final : MidiInputPortCallback
{
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage&) override {}
};

/** Whether another program holds the port: a port that opens is closed again at once. */
bool inUse (MidiService& service, bool input, int index)
{
    // Declared before the port is opened, so the callback outlives the temporary port that would
    // call it.
    Deaf deaf;
    auto problem = MidiService::OpenProblem::none;
    if (input)
        service.openInput (index, &deaf, &problem);
    else
        service.openOutput (index, &problem);
    // A port that fails to open for another reason is not counted as held.
    return problem == MidiService::OpenProblem::inUse;
}
} // namespace

// Tries each port in turn by opening it, then prints the same findings as JSON or as text.
int Tool::list (const juce::StringArray&)
{
    auto& service = MidiService::current();
    const auto inputs = service.getInputDeviceNames();
    const auto outputs = service.getOutputDeviceNames();

    // Two records of one finding: held collects names for JSON, where a name in both directions
    // appears once, while the flags follow the port indexes, so ports that share a name keep their
    // own marks in the text.
    juce::StringArray held;
    std::vector<bool> inputHeld, outputHeld;
    for (int i = 0; i < inputs.size(); ++i)
    {
        inputHeld.push_back (inUse (service, true, i));
        if (inputHeld.back())
            held.addIfNotAlreadyThere (inputs[i]);
    }
    for (int i = 0; i < outputs.size(); ++i)
    {
        outputHeld.push_back (inUse (service, false, i));
        if (outputHeld.back())
            held.addIfNotAlreadyThere (outputs[i]);
    }

    if (options.json)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("inputs", juce::var (inputs));
        o->setProperty ("outputs", juce::var (outputs));
        o->setProperty ("inUse", juce::var (held));
        print (juce::var (o));
        return done;
    }

    const juce::String heldMark = "  (in use by another program)";
    context.out ("inputs:\n");
    // The printed number is the port's index in this list, starting at 0. Inputs and outputs are
    // numbered separately.
    for (int i = 0; i < inputs.size(); ++i)
        context.out ("  " + juce::String (i) + "  " + inputs[i] + (inputHeld[(size_t) i] ? heldMark : juce::String()) + "\n");
    context.out ("outputs:\n");
    for (int i = 0; i < outputs.size(); ++i)
        context.out ("  " + juce::String (i) + "  " + outputs[i] + (outputHeld[(size_t) i] ? heldMark : juce::String()) + "\n");
    return done;
}

// A search that finds nobody can still return done; the empty list is dealt with further down,
// after the JSON has been printed.
int Tool::detect (const juce::StringArray&)
{
    std::vector<QuickSearch::Found> found;
    if (const int status = search (true, found); status != done)
        return status;

    // The Ptr keeps the object alive while its fields are copied, and frees it afterwards unless a
    // var has taken a share.
    auto describe = [] (const QuickSearch::Found& f)
    {
        juce::DynamicObject::Ptr o (new juce::DynamicObject());
        o->setProperty ("input", f.inputName);
        o->setProperty ("output", f.outputName);
        // In its loader the instrument tells no firmware version worth showing.
        if (! f.inLoader)
            o->setProperty ("firmware", f.version.toText());
        o->setProperty ("mode", f.inLoader ? "loader" : "firmware");
        return o;
    };

    if (options.json)
    {
        // "found" first, as a reader expects, then the first instrument's fields.
        auto* o = new juce::DynamicObject();
        o->setProperty ("found", ! found.empty());
        if (! portsInUse.isEmpty())
            o->setProperty ("inUse", juce::var (portsInUse));
        if (! found.empty())
        {
            // The first instrument's fields are copied to the top level, so a reader that expects
            // one instrument need not look into a list.
            const auto first = describe (found.front());
            for (auto& p : first->getProperties())
                o->setProperty (p.name, p.value);
        }
        // One instrument gives no list. Two give a list of both, in which the first appears again
        // beside its top-level copy.
        if (found.size() > 1)
        {
            juce::Array<juce::var> all;
            for (auto& f : found)
                all.add (juce::var (describe (f).get()));
            o->setProperty ("instruments", all);
        }
        print (juce::var (o));
    }

    // Reached in both output modes, so a script gets the status of noneAnswered even after a JSON
    // document that says found is false.
    if (found.empty())
        return noneAnswered();

    if (! options.json)
    {
        for (auto& f : found)
            context.out ("Zelphoran found\n  input:    " + f.inputName + "\n  output:   " + f.outputName
                         + "\n  firmware: " + (f.inLoader ? juce::String ("(in its loader)") : f.version.toText())
                         + "\n  running:  "
                         + (f.inLoader ? "its firmware loader: an update was not finished, run `zelphoran update`"
                                       : "its firmware")
                         + "\n");
    }
    return done;
}
} // namespace ZelphoranTool
