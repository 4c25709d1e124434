// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentChoice.h"

#include "platform/DesktopServices.h"
#include "platform/QuitRequest.h"
#include "platform/RememberedText.h"
#include "protocol/HWDetector.h"

namespace
{
const char* const rememberedPortFile = "instrument-port";
// Set when choosing an instrument to edit; a choice for an update leaves it as it was.
int answered = 0;
} // namespace

int InstrumentChoice::answeredAtLastChoice()
{
    return answered;
}

namespace
{
// The result points into the caller's list or is null, so the entries must outlive its use.
const QuickSearch::Found* choose (const std::vector<const QuickSearch::Found*>& found, bool askAgain,
                                  const juce::String& question)
{
    // A single entry is returned without a question, even with askAgain, and the remembered port
    // is not rewritten.
    if (found.size() == 1)
        return found.front();

    // The port chosen last time, if it is among them.
    const auto remembered = RememberedText::read (rememberedPortFile);
    for (auto* f : found)
        if (! askAgain && remembered.isNotEmpty() && f->outputName == remembered)
            return f;

    juce::StringArray items;
    for (auto* f : found)
        items.add (f->outputName + (f->inLoader ? juce::String (" (waiting in its firmware loader)")
                                                : " (firmware " + f->version.toText() + ")"));

    const int chosen = DesktopServices::current().chooseFromList ("Choose the instrument", question, items);
    // An index outside the list counts as no choice, which also covers an empty list; the
    // remembered port then stays as it was.
    if (! juce::isPositiveAndBelow (chosen, (int) found.size()))
        return nullptr;

    RememberedText::write (rememberedPortFile, found[(size_t) chosen]->outputName);
    return found[(size_t) chosen];
}
} // namespace

const QuickSearch::Found* InstrumentChoice::chooseInstrument (const std::vector<const QuickSearch::Found*>& found,
                                                              bool askAgain)
{
    answered = (int)found.size();
    return choose (found, askAgain, "More than one Zelphoran answered. Which one do you want to edit?");
}

const QuickSearch::Found* InstrumentChoice::chooseInstrumentToUpdate (const std::vector<const QuickSearch::Found*>& found)
{
    return choose (found, false, "More than one Zelphoran answered. Which one do you want to update?");
}

void InstrumentChoice::remember (const juce::String& outputName)
{
    RememberedText::write (rememberedPortFile, outputName);
}

void InstrumentChoice::preferChosenInstrument (MidiInputPortCallback* callback, std::unique_ptr<MidiInputPort>& midiIn,
                                               std::unique_ptr<MidiOutputPort>& midiOut, bool askAgain)
{
    if (midiIn == nullptr || midiOut == nullptr)
        return;

    // The search took the first Zelphoran in the port order: are there others? Asked
    // on the other ports only, so that the one found hears nothing more.
    QuickSearch::Found first;
    first.inputName = midiIn->getName();
    first.outputName = midiOut->getName();
    // The first instrument was not found by the search below, so its entry is filled from the open
    // ports and the version the detector holds.
    first.version = HWDetector::firmwareVersion();

    QuickSearch::Options options;
    options.timeoutMs = 300;
    options.everyInstrument = true;
    options.otherThan = first.outputName;
    QuickSearch search (options);
    const auto found = search.run ([] { return QuitRequest::isPending(); });

    // These pointers refer to the locals first and found, which must stay unchanged while running
    // is in use. With one other instrument running and another in its loader, running holds two
    // entries and answered becomes 2.
    std::vector<const QuickSearch::Found*> running { &first };
    for (auto& f : found)
        if (! f.inLoader && f.outputName != first.outputName)
            running.push_back (&f);
    answered = (int)running.size();
    if (running.size() < 2)
        return;

    auto* chosen = chooseInstrument (running, askAgain);
    // No choice, or the instrument already connected, leaves the open ports untouched.
    if (chosen == nullptr || chosen->inputName == midiIn->getName())
        return;

    // The new ports are held here until both are open, so a failure leaves midiIn and midiOut in
    // place and only the input has to be started again.
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
    midiIn->stop();
    if (! QuickSearch::open (*chosen, callback, &input, &output))
    {
        midiIn->start();   // the chosen one went in between: the one found stays
        return;
    }
    // Each move destroys the port held before. The version is replaced only now, so that the
    // detector's version keeps matching the connected instrument.
    midiIn = std::move (input);
    midiOut = std::move (output);
    HWDetector::keepFirmwareVersion (chosen->version);
}
