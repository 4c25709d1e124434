// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleFront.h"

#include "platform/QuitRequest.h"
#include "protocol/HWDetector.h"
#include "protocol/WireFormat.h"
#include "firmware/UploadTimeLeft.h"

#include <cmath>

ConsoleFront::ConsoleFront (ZelphoranTool::Context& c, juce::int64 payloadBytes, QuickSearch::Options searchOptions)
    : context (c), totalBytes (payloadBytes), options (std::move (searchOptions))
{
}

bool ConsoleFront::findHardware (MidiInputPortCallback* callback, std::unique_ptr<MidiInputPort>* input,
                                 std::unique_ptr<MidiOutputPort>* output)
{
    // The update's steps say which mode they look for through the detector's member code.
    const bool loader = HWDetector::mMember2 == WireFormat::loaderMember2;

    // Among several Zelphorans: the one the update is for, and no other.
    auto searchOptions = options;
    searchOptions.target = HWDetector::mUpdateTarget;
    QuickSearch search (searchOptions);
    const auto found = search.run ([] { return QuitRequest::isPending(); });
    for (auto& f : found)
    {
        if (f.inLoader != loader)
            continue;
        // Found running its firmware: the restart into the loader comes next, and takes a while.
        if (! loader)
            context.out ("Restarting the Zelphoran into its firmware loader (about six seconds)...\n");
        return QuickSearch::open (f, callback, input, output);
    }

    if (input != nullptr)
        input->reset();
    if (output != nullptr)
        output->reset();
    return false;
}

void ConsoleFront::pause (int milliseconds)
{
    for (int waited = 0; waited < milliseconds && ! QuitRequest::isPending(); waited += 10)
        juce::Thread::sleep (10);
}

void ConsoleFront::followUpload (LPC23XXUpdater& updater)
{
    context.out ("Uploading the firmware: do not unplug or power off the Zelphoran.\n");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int lastTenth = -1;

    // A tenth of a second between two looks: the line is redrawn ten times a second at most.
    while (updater.IsUpdating() && ! QuitRequest::isPending())
    {
        show (updater.GetProgression(), juce::Time::getMillisecondCounterHiRes() - start, lastTenth);
        juce::Thread::sleep (100);
    }

    if (updater.HasCompleted())
        show (1.0, juce::Time::getMillisecondCounterHiRes() - start, lastTenth);
    if (context.outputIsTerminal)
        context.out ("\n");
}

void ConsoleFront::show (double progress, double elapsedMs, int& lastTenth)
{
    lastProgress = progress;
    const int percent = juce::jlimit (0, 100, (int) std::floor (progress * 100.0));

    const auto bytes = (juce::int64) (progress * (double) totalBytes);
    const double rate = elapsedMs > 0 ? (double) bytes * 1000.0 / elapsedMs : 0.0;
    const auto left = rate > 0 ? (int) std::ceil ((double) (totalBytes - bytes) / rate) : -1;

    if (! context.outputIsTerminal)
    {
        // Plain lines for a log: one each tenth of the way, with the time left once a
        // tenth has gone by to reckon it from.
        if (percent / 10 > lastTenth)
        {
            lastTenth = percent / 10;
            context.out (juce::String (lastTenth * 10) + "%"
                         + (left >= 0 && lastTenth > 0 && lastTenth < 10 ? "  " + UploadTimeLeft::words (left) : juce::String())
                         + "\n");
        }
        return;
    }

    const auto packets = (bytes + LPC23XXUpdater::packetSize - 1) / LPC23XXUpdater::packetSize;
    const auto allPackets = (totalBytes + LPC23XXUpdater::packetSize - 1) / LPC23XXUpdater::packetSize;

    const auto figures = " " + juce::String (percent).paddedLeft (' ', 3) + "%  " + juce::String (packets) + "/"
                         + juce::String (allPackets) + " packets  " + juce::String (rate / 1000.0, 1) + " kB/s  "
                         + (left >= 0 ? juce::String (left) + " s left" : juce::String());

    // The line must never wrap, or each redraw would leave a line behind: the bar
    // takes what the figures leave, and the figures are cut on a narrow terminal.
    const int width = juce::jmax (10, (context.terminalWidth > 0 ? context.terminalWidth : 80) - 1);
    const int barWidth = juce::jlimit (0, 30, width - figures.length() - 2);
    juce::String line;
    if (barWidth >= 5)
    {
        const int filled = percent * barWidth / 100;
        line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled) + "]";
    }
    line = (line + figures).substring (0, width);
    context.out ("\r" + line.paddedRight (' ', juce::jmin (width, 79)));
}
