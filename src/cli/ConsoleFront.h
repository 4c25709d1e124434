// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/QuickSearch.h"
#include "ZelphoranTool.h"
#include "firmware/HWUpdater.h"
#include "platform/DesktopServices.h"

/**
    The engine's message boxes in the tool: none is shown. The tool says what
    happened in its own words, from the outcomes of the steps; the editor's box texts
    were written for a window.
*/
class SilentBoxes final : public DesktopServices
{
public:
    SilentBoxes() { DesktopServices::setCurrent (this); }
    ~SilentBoxes() override { DesktopServices::setCurrent (nullptr); }

    void showMessageBox (MessageIcon, const juce::String&, const juce::String&) override {}
    bool showOkCancelBox (MessageIcon, const juce::String&, const juce::String&) override { return false; }
    bool launchInDefaultBrowser (const juce::URL&) override { return false; }
};

/**
    The update on a terminal: the tool's own quick searches, the restart announced, a
    progress line that fits the terminal and is redrawn at most ten times a second (or
    a line each tenth of the way into a log), and Ctrl-C as Cancel.
*/
class ConsoleFront final : public HWUpdater::Front
{
public:
    ConsoleFront (ZelphoranTool::Context& context, juce::int64 payloadBytes, QuickSearch::Options searchOptions);

    bool findHardware (MidiInputPortCallback* callback, std::unique_ptr<MidiInputPort>* input,
                       std::unique_ptr<MidiOutputPort>* output) override;
    void pause (int milliseconds) override;
    void followUpload (LPC23XXUpdater& updater) override;

    /** How far the upload got, 0..1. */
    double lastProgress = 0.0;

private:
    void show (double progress, double elapsedMs, int& lastTenth);

    ZelphoranTool::Context& context;
    juce::int64 totalBytes;
    QuickSearch::Options options;
};
